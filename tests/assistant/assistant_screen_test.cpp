// The assistant's chat page offscreen against the stand-in: the welcome and its commands,
// the keyboard of the composer at both sides of the wide breakpoint, the page during a
// turn, the pickers, and pictures of a conversation in both themes.
#include "test_main.h"
#include "assistant_fixture.h"
#include "features/assistant/as_orb.h"
#include "features/assistant/assistant_composer.h"
#include "features/assistant/assistant_parts.h"
#include "features/assistant/assistant_screen.h"
#include "ui/layout/lazy_list.h"
#include "ui/markdown/markdown_text.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/icon_button.h"
#include "ui/text_controller.h"
#include <QAccessible>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPicture>
#include <QScrollArea>
#include <QScrollBar>

using qm::AssistantScreen;
using qm::standin::Script;
using qmtest::assistant;
using qmtest::assistantState;
using qmtest::shown;
using qmtest::text;
namespace view = qm::assistant_view;

namespace {

// The titles of the command cards on screen, in the order shown() finds them. The tests read an
// empty list as the welcome having given way to the chat.
QStringList cardTitles(const QWidget *w)
{
    QStringList out;
    for (auto *c : shown<view::CommandCard>(w))
        out << c->title();
    return out;
}

// The labels in the composer's own order. With the configuration loaded that is engine, model,
// site, so the tests address the model as 1 and the site as 2.
QStringList pickerLabels(const AssistantScreen *s)
{
    QStringList out;
    for (auto *p : s->composer()->pickers())
        out << p->label();
    return out;
}

// One event of the answer stream. The tools stand in an array even when there is just one, and
// each such event adds one entry to the state's steps.
QJsonObject step(const QString &tool) { return {{"type", "step"}, {"tools", QJsonArray{tool}}}; }

// Whether some part of the widget is on screen in the chat's viewport.
bool inView(const AssistantScreen *s, const QWidget *w)
{
    // Null counts as out of view, so callers pass the result of rowWidget() straight in.
    if (!w || !w->isVisible())
        return false;
    const QWidget *viewport = s->chatList()->viewport();
    // The widget's rectangle is moved into the viewport's coordinates first, as a position in the
    // list's content says nothing about scrolling. Touching is enough: a tall bubble with its top
    // scrolled off still counts. The widget has to be a descendant of the viewport for mapTo().
    return QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()).intersects(viewport->rect());
}

// The names and values on the accessibility tree below `a`.
QStringList accessibleTexts(QAccessibleInterface *a)
{
    QStringList out;
    // Ends the recursion: Qt may return null for a child, and such a child adds nothing.
    if (!a)
        return out;
    // The node's own name and value come before those of its children, so the list reads in tree
    // order. Both are added even when blank, which does no harm to the contains() check it is used
    // for.
    out << a->text(QAccessible::Name) << a->text(QAccessible::Value);
    for (int i = 0; i < a->childCount(); ++i)
        out << accessibleTexts(a->child(i));
    return out;
}

// An answer of about `bytes` of the Markdown the service writes, every block its own text.
QString longAnswer(int bytes)
{
    // The size is checked before a block is added, so the result runs over `bytes` by the rest of
    // the last block and the closing sentence. All of the text is ASCII, so the count of
    // characters equals the bytes sent.
    QString out;
    // The four kinds of block take turns: 0 is a heading, 1 a paragraph, 2 a bullet list, 3 a
    // numbered list, 4 a heading again. The number in each keeps two blocks of one kind from being
    // equal.
    for (int i = 0; out.size() < bytes; ++i) {
        switch (i % 4) {
        case 0: out += QStringLiteral("## Part %1\n\n").arg(i); break;
        case 1:
            // A single arg() fills all three places marked %1, so block 5 names site5 and links to
            // /5.
            out += QStringLiteral("Block %1 looked into **site%1.example.com**, its `meta` tags and [the report](https://example.com/%1); "
                                  "the text runs on so that it wraps over a few lines at the chat's width.\n\n")
                       .arg(i);
            break;
        case 2: out += QStringLiteral("- Item %1 of the list\n- And one more for %1\n").arg(i); break;
        default: out += QStringLiteral("1. Fix %1 first.\n2. Then the rest.\n\n").arg(i);
        }
    }
    // A fixed last sentence, which the streaming test looks for to know that the end of the text
    // arrived.
    return out + QStringLiteral("The end of the answer.");
}

} // namespace

// Runs the chat page in the fixture's window against a scripted service. The fixture is started
// once and reset before each test; a test then scripts the service or stores a chat, opens a page,
// and drives it either through its widgets or through assistant(), the state the page shares with
// the rest of the program. What the page shows is compared with assistantState() and with the
// requests the service received. Scripts and stored chats have to be in place before the step that
// reads them, and a started turn is waited out before the test ends.
class AssistantScreenTest : public QObject {
    Q_OBJECT
    qmtest::AssistantFixture fx;

    // The default size lies above the 900 breakpoint, so a test that names no size gets the wide
    // layout. The page stands inside fx.screen.root, which is therefore the widget to resize or
    // grab.
    AssistantScreen *open(QSize size = {1360, 860})
    {
        auto *screen = fx.screen.show(new AssistantScreen, size);
        qmtest::settle();
        return screen;
    }

    // Until the page's own configuration load has come back.
    void configLoaded()
    {
        // The load runs on its own after the page opens, and config holds a value only once it is
        // back. The pickers depend on it: without a configuration the composer has none. The
        // settling afterwards lets the page take it up.
        QVERIFY(qmtest::spinUntil([] { return assistantState().config.has_value(); }, 5000));
        QVERIFY(assistantState().config);
        qmtest::settle();
    }

    // Takes the first icon button found below the page. Another one found before it would take its
    // place in the tests, without an error.
    qm::ui::IconButton *clearButton(AssistantScreen *s) { return s->findChild<qm::ui::IconButton *>(); }

private Q_SLOTS:
    void initTestCase() { fx.start(); }
    // Qt Test calls this before each data row as well, so the rows of one test do not see each
    // other's messages.
    void init() { fx.reset(); }

    void welcomeOffersTheDefaultCommandsWithoutConfiguration()
    {
        // The page loads its configuration with a GET, so refusing just that method leaves the
        // state without one.
        Script refused = Script::answer(QStringLiteral("assistant"), 503).onMethod("GET");
        refused.times = 0;
        fx.service.server->script(refused);
        auto *screen = open();
        // Gives a repeated request time to show up. The count of GETs at the end of the test then
        // proves that the failed load was not tried again at once.
        qmtest::expectNothingFor(100);
        QVERIFY(!assistantState().config);
        QCOMPARE(cardTitles(screen),
                 (QStringList{text("assistant.commands.seo_round"), text("assistant.commands.content_from_gap"),
                              text("assistant.commands.backlink_outreach"), text("assistant.commands.agent_tasks"),
                              text("assistant.commands.weekly_report")}));
        QVERIFY(screen->composer()->pickers().isEmpty());
        // isVisibleTo() asks about the button itself, apart from whether the window is up. With no
        // messages there is nothing to clear.
        QVERIFY(!clearButton(screen)->isVisibleTo(screen));
        QVERIFY(qmtest::textsIn(screen->header()).contains(text("assistant.ready")));
        QCOMPARE(fx.service.requests(QStringLiteral("assistant"), QStringLiteral("GET")).size(), 1);
    }

    void wideBreakpoint_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // The two widths lie directly on either side of the limit: 900 itself is already wide.
        QTest::newRow("900 is wide") << 900 << true;
        QTest::newRow("899 is narrow") << 899 << false;
    }

    void wideBreakpoint()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        auto *screen = open({width, 800});
        configLoaded();
        QCOMPARE(screen->isWide(), wide);
        const auto cards = shown<view::CommandCard>(screen);
        QCOMPARE(cards.size(), 5);
        // Two columns: the second card stands beside the first, 10 apart.
        if (wide) {
            QCOMPARE(cards[1]->y(), cards[0]->y());
            // QRect::right() is the last column inside the card, one less than its x plus its
            // width. A card from 0 with width 300 ends at 299, so a neighbour at 310 gives 310 -
            // 299 - 1 = 10.
            QCOMPARE(cards[1]->x() - cards[0]->geometry().right() - 1, 10);
        } else {
            QCOMPARE(cards[1]->x(), cards[0]->x());
            // In one column the gap is 8 instead of 10; bottom() is the last row inside the card,
            // hence the - 1 again.
            QCOMPARE(cards[1]->y() - cards[0]->geometry().bottom() - 1, 8);
        }
        QCOMPARE(screen->composer()->hint()->isVisibleTo(screen), wide);

        // Shift+Enter: a new line on a wide window, send on a narrow one.
        auto *edit = screen->composer()->edit();
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("Line one"));
        QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
        // On the narrow window the key above has already sent the message, so a second line is
        // typed on the wide one only, where plain Enter then sends both.
        if (wide) {
            QTest::keyClicks(edit, QStringLiteral("line two"));
            QCOMPARE(screen->input()->text(), QStringLiteral("Line one\nline two"));
            QVERIFY(assistantState().messages.isEmpty());
            QTest::keyClick(edit, Qt::Key_Return);
        }
        // Checked without waiting: sending empties the input and adds the question to the messages
        // within the key press, before an answer comes.
        QCOMPARE(screen->input()->text(), QString());
        QCOMPARE(assistantState().messages.first().content, wide ? QStringLiteral("Line one\nline two") : QStringLiteral("Line one"));
        // Lets the turn end here, so that it does not run on into the reset of the next row.
        qmtest::waitIdle();
    }

    void resizingAcrossTheBreakpointRelaysTheWelcome()
    {
        auto *screen = open({1200, 800});
        configLoaded();
        QVERIFY(screen->composer()->hint()->isVisibleTo(screen));
        // The window is resized and the page follows it, as when a user drags its edge. The same
        // page object has to change its layout; it is not opened anew.
        fx.screen.root->resize(700, 800);
        qmtest::settle();
        QVERIFY(!screen->isWide());
        QVERIFY(!screen->composer()->hint()->isVisibleTo(screen));
        const auto cards = shown<view::CommandCard>(screen);
        QCOMPARE(cards.size(), 5);
        // Equal left edges mean one column; in two columns the second card would stand to the
        // right.
        QCOMPARE(cards[1]->x(), cards[0]->x());
    }

    void enterSendsAndTheAnswerShows()
    {
        auto *screen = open();
        configLoaded();
        auto *edit = screen->composer()->edit();
        // The field has the keyboard as soon as the page opens, without a click.
        QVERIFY(edit->hasFocus());
        QVERIFY(!screen->composer()->button()->isActive());
        QTest::keyClicks(edit, QStringLiteral("How are my sites?"));
        QVERIFY(screen->composer()->button()->isActive());
        QTest::keyClick(edit, Qt::Key_Return);
        // The text is held twice, by the controller and by the edit field. Both have to be
        // emptied, or the sent question would stay on screen or be sent again.
        QCOMPARE(screen->input()->text(), QString());
        QCOMPARE(edit->toPlainText(), QString());
        qmtest::waitIdle();
        qmtest::settle();
        // The first message replaces the welcome, so no card may be left.
        QVERIFY(cardTitles(screen).isEmpty());
        const auto users = shown<view::UserBubble>(screen);
        QCOMPARE(users.size(), 1);
        QCOMPARE(users[0]->findChild<QLabel *>()->text(), QStringLiteral("How are my sites?"));
        const auto answers = shown<view::AssistantBubble>(screen);
        QCOMPARE(answers.size(), 1);
        auto *md = answers[0]->findChild<qm::ui::MarkdownText *>();
        QVERIFY(md);
        QVERIFY(md->plainText().startsWith(QStringLiteral("Summary")));
        QVERIFY(qmtest::textsIn(answers[0]).contains(QStringLiteral("quill-pro · ") + text("assistant.turns", {{"n", 4}})));
        QVERIFY(clearButton(screen)->isVisibleTo(screen));
        // The list followed the chat to its end.
        QScrollBar *bar = screen->chatList()->verticalScrollBar();
        // The page scrolls over several turns of the event loop, so the end is waited for, not
        // read at once.
        QVERIFY(qmtest::spinUntil([bar] { return bar->value() == bar->maximum(); }, 2000));
        QCOMPARE(bar->value(), bar->maximum());
        // The field has the keyboard back after the turn.
        QVERIFY(edit->isEnabled());
        // The field is disabled during a turn, and Qt takes the focus from a widget that is
        // disabled. The page has to give it back on its own.
        QVERIFY(edit->hasFocus());
    }

    // A short question stays on one line where the chat has room for it, up to its last word.
    void shortQuestionsStayOnOneLine_data()
    {
        QTest::addColumn<QString>("question");
        QTest::newRow("English") << QStringLiteral("What should I fix first on Bereket Fırın?");
        QTest::newRow("Turkish") << QStringLiteral("Bereket Fırın'da önce neyi düzeltmeliyim?");
        QTest::newRow("short") << QStringLiteral("Peki backlinkler?");
    }
    void shortQuestionsStayOnOneLine()
    {
        QFETCH(QString, question);
        // The record is stored first and the organization switched to afterwards, because it is
        // the switch that brings the stored chat into the state. The other tests with a stored
        // chat keep the same order.
        qmtest::storeChat(QStringLiteral("org_bosphorus"), {{"messages", QJsonArray{qm::AsMsg::user(question).toJson()}}});
        qmtest::wait(qm::session::switchOrg(QStringLiteral("org_bosphorus")));
        auto *screen = open();
        const auto users = shown<view::UserBubble>(screen);
        QCOMPARE(users.size(), 1);
        auto *label = users[0]->findChild<QLabel *>();
        QCOMPARE(label->text(), question);
        // A label lower than two line spacings holds one line. With a spacing of 20, a label of 24
        // passes, and one that wrapped is at least 40 and fails.
        QVERIFY2(label->height() < 2 * label->fontMetrics().lineSpacing(), qPrintable(QString::number(label->height())));
    }

    // The pointer reaches an answer's link through the window, as a mouse does: the
    // pointing hand over it, and a click opens it.
    void anAnswersLinkTakesThePointer()
    {
        QStringList opened;
        // The opener is set for the class, not for one widget, so it catches the click wherever
        // the bubble is built, and no browser starts.
        qm::ui::MarkdownText::setOpener([&](const QString &url) { opened << url; });
        const QList<QJsonObject> events{{{"type", "done"}, {"text", "[The report](https://example.com/r) is ready."}}};
        // Only the POST is scripted; the GET for the configuration keeps its usual reply, which
        // configLoaded() waits for.
        fx.service.server->script(Script::stream(QStringLiteral("assistant"), qmtest::ndjson(events), 5).onMethod("POST"));
        auto *screen = open();
        configLoaded();
        assistant().send(QStringLiteral("Report?"));
        qmtest::waitIdle();
        qmtest::settle();
        const auto answers = shown<view::AssistantBubble>(screen);
        QCOMPARE(answers.size(), 1);
        auto *md = answers[0]->findChild<qm::ui::MarkdownText *>();
        QVERIFY(md);
        QPoint hit;
        // Looks along one row of the first line for a point on the link, which starts the answer.
        // `hit` stays null until then: a null QPoint has both coordinates 0, and y is 10 here, so
        // even a hit at x 0 counts as found.
        for (int x = 0; x < 100 && hit.isNull(); ++x)
            if (!md->linkAt(QPoint(x, 10)).isEmpty())
                hit = QPoint(x, 10);
        QVERIFY(!hit.isNull());
        // The events go to the window and not to the widget, so Qt itself finds which widget lies
        // under the point. Something covering the text would make the test fail. The point has to
        // be in the window's coordinates for this.
        QWindow *window = md->window()->windowHandle();
        QVERIFY(window);
        const QPoint at = md->mapTo(md->window(), hit);
        QTest::mouseMove(window, at);
        QTRY_COMPARE(md->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        QTRY_COMPARE(opened, QStringList{QStringLiteral("https://example.com/r")});
        // The opener refers to the local list above, which ends with this function, so it must not
        // stay set.
        qm::ui::MarkdownText::setOpener({});
    }

    void aTurnStartedElsewhereIsScrolledToWhenThePageShows()
    {
        QJsonArray chat;
        // Thirty questions are more than the window holds, so the bar has a way to go.
        for (int i = 0; i < 30; ++i)
            chat.append(qm::AsMsg::user(QStringLiteral("Question %1").arg(i)).toJson());
        qmtest::storeChat(QStringLiteral("org_bosphorus"), {{"messages", chat}, {"engine", "server"}});
        qmtest::wait(qm::session::switchOrg(QStringLiteral("org_bosphorus")));
        auto *screen = open();
        configLoaded();
        // All three conditions are needed. Before the list is laid out value and maximum are both
        // 0 and would already be equal, and while the page still scrolls a later step could move
        // the bar.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->scrolling() && screen->chatList()->verticalScrollBar()->maximum() > 0
                                     && screen->chatList()->verticalScrollBar()->value()
                                         == screen->chatList()->verticalScrollBar()->maximum(),
                                 10000); // the opening scroll is over
        QScrollBar *bar = screen->chatList()->verticalScrollBar();
        const int before = bar->maximum();
        QVERIFY(before > 0);
        screen->hide();
        // Sent through the shared state while the page is hidden, as another page would do it. The
        // composer has no part in it.
        assistant().send(QStringLiteral("From the to-do list"));
        qmtest::waitIdle();
        qmtest::settle();
        screen->show();
        // The range has to grow first. Otherwise the check for the end below could pass on the old
        // position, before the new bubbles are laid out.
        QVERIFY(qmtest::spinUntil([bar, before] { return bar->maximum() > before; }, 2000));
        QVERIFY(bar->maximum() > before);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->scrolling() && bar->value() == bar->maximum(), 10000);
        QCOMPARE(bar->value(), bar->maximum());
    }

    void blankInputSendsNothing()
    {
        auto *screen = open();
        configLoaded();
        auto *edit = screen->composer()->edit();
        QTest::keyClicks(edit, QStringLiteral("   "));
        // Blanks count as no text: the button stays inactive, and neither Enter nor a click on it
        // may send.
        QVERIFY(!screen->composer()->button()->isActive());
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::mouseClick(screen->composer()->button(), Qt::LeftButton);
        QVERIFY(assistantState().messages.isEmpty());
        // Input that was not sent is not cleared either; the blanks stay where the user typed
        // them.
        QCOMPARE(screen->input()->text(), QStringLiteral("   "));
        QVERIFY(fx.service.requests(QStringLiteral("assistant"), QStringLiteral("POST")).isEmpty());
    }

    void duringATurnOnlyStopIsOffered()
    {
        // Slows the stream so that the turn is still running while the checks below look at the
        // page.
        fx.service.server->setStreamStepDelay(250);
        auto *screen = open();
        configLoaded();
        // Without this the loop over the pickers further down would pass on an empty list.
        QVERIFY(!screen->composer()->pickers().isEmpty());
        QTest::keyClicks(screen->composer()->edit(), QStringLiteral("Hi"));
        QTest::mouseClick(screen->composer()->button(), Qt::LeftButton);
        qmtest::settle();
        QVERIFY(assistantState().busy);
        QVERIFY(!clearButton(screen)->isVisibleTo(screen));
        QVERIFY(cardTitles(screen).isEmpty());
        QVERIFY(!screen->composer()->edit()->isEnabled());
        for (auto *p : screen->composer()->pickers())
            QVERIFY2(!p->isEnabled(), qPrintable(p->label()));
        // Send and stop are one button in two modes, so the click that started the turn and the
        // click that ends it go to the same widget.
        QCOMPARE(screen->composer()->button()->mode(), view::ComposerButton::Mode::stop);
        QVERIFY(screen->findChild<qm::AsOrb *>()->isTurning()); // the header's orb
        QVERIFY(!shown<view::WorkingView>(screen).isEmpty());
        QVERIFY(qmtest::textsIn(screen).contains(text("assistant.thinking")));

        QTest::mouseClick(screen->composer()->button(), Qt::LeftButton);
        qmtest::waitIdle(3000);
        qmtest::settle();
        // The turn was stopped before any answer text came, so it leaves no bubble behind, not
        // even an empty one.
        QCOMPARE(shown<view::AssistantBubble>(screen).size(), 0);
        QVERIFY(shown<view::WorkingView>(screen).isEmpty());
        QCOMPARE(screen->composer()->button()->mode(), view::ComposerButton::Mode::send);
        QVERIFY(!screen->findChild<qm::AsOrb *>()->isTurning());
    }

    void workingBoxShowsTheLastFiveSteps()
    {
        QList<QJsonObject> events;
        for (int i = 1; i <= 7; ++i)
            events << step(QStringLiteral("t%1").arg(i));
        // Counted from zero the steps are chunks 0 to 6, and this event is chunk 7, the one held
        // back below. Adding a step means raising that number too.
        events << QJsonObject{{"type", "done"}, {"text", "ok"}};
        // The stream waits before "done" until the box has been read: the turn stays busy.
        fx.service.server->script(
            Script::stream(QStringLiteral("assistant"), qmtest::ndjson(events), 60).onMethod("POST").holdBeforeChunk(7));
        auto *screen = open();
        configLoaded();
        assistant().setEngine(QStringLiteral("server"));
        assistant().send(QStringLiteral("Go"));
        QVERIFY(qmtest::spinUntil([] { return assistantState().steps.size() == 7; }, 5000));
        QCOMPARE(assistantState().steps.size(), 7);
        // The box is rebuilt for each step; its new rows show at a later turn of the loop.
        const QStringList lastFive{text("assistant.working", {{"n", 7}}), "t3", "t4", "t5", "t6", "t7"};
        // Gives an empty list unless exactly one box is shown. While the box is being replaced
        // there may be none or two, and the wait then goes on instead of reading the wrong one.
        const auto workingTexts = [&] {
            const auto working = shown<view::WorkingView>(screen);
            return working.size() == 1 ? qmtest::textsIn(working[0]) : QStringList{};
        };
        QVERIFY(qmtest::spinUntil([&] { return workingTexts() == lastFive; }, 5000));
        QCOMPARE(workingTexts(), lastFive);
        QVERIFY(qmtest::spinUntil([&] { return qmtest::textsIn(screen->header()).contains(text("assistant.working", {{"n", 7}})); }, 5000));
        // Done steps are muted, the step in progress is not.
        const auto rows = shown<view::WorkingView>(screen)[0]->findChildren<qm::ui::AppText *>();
        // Row 0 is the title line, so row 1 is t3, a step that is done, and the last row is t7,
        // the one in progress.
        QVERIFY(rows[1]->shownColor() != rows.last()->shownColor());
        // The held chunk has to be let go, or the turn would never end and waitIdle() would run
        // out.
        fx.service.server->releaseHeld();
        qmtest::waitIdle();
    }

    void anErrorShowsAsPlainText()
    {
        // The message carries Markdown marks on purpose: they have to reach the screen as typed.
        // The code "x" comes out as the generic error text, with the message set into it.
        const QList<QJsonObject> events{{{"type", "error"}, {"code", "x"}, {"message", "**not bold**"}}};
        fx.service.server->script(Script::stream(QStringLiteral("assistant"), qmtest::ndjson(events), 5).onMethod("POST"));
        auto *screen = open();
        configLoaded();
        assistant().setEngine(QStringLiteral("server"));
        assistant().send(QStringLiteral("Go"));
        qmtest::waitIdle();
        const auto answers = shown<view::AssistantBubble>(screen);
        QCOMPARE(answers.size(), 1);
        // No Markdown widget in the bubble at all: text from an error is never parsed for links or
        // styles.
        QVERIFY(!answers[0]->findChild<qm::ui::MarkdownText *>());
        auto *plain = answers[0]->findChild<view::SelectableText *>();
        QVERIFY(plain);
        QCOMPARE(plain->text(), text("assistant.errors.generic", {{"message", "**not bold**"}}));
        QVERIFY(plain->label()->textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    void aCommandCardStartsItsCommand()
    {
        auto *screen = open();
        configLoaded();
        assistant().setEngine(QStringLiteral("server"));
        const auto cards = shown<view::CommandCard>(screen);
        QTest::mouseClick(cards[4], Qt::LeftButton);
        // The chat shows the command's title in the user's language, while the request checked
        // below carries its fixed name, which does not change with the language.
        QCOMPARE(assistantState().messages.first().content, text("assistant.commands.weekly_report"));
        qmtest::waitIdle();
        QCOMPARE(fx.service.requests(QStringLiteral("assistant"), QStringLiteral("POST"))
                     .last()
                     .json()
                     .value("command")
                     .toObject()
                     .value("name")
                     .toString(),
                 QStringLiteral("weekly_report"));
        // The keyboard reaches the cards as well.
        assistant().clear();
        qmtest::settle();
        // The cards are looked up again, since those found before the turn were taken off the page
        // when the chat began.
        auto *first = shown<view::CommandCard>(screen).first();
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Space);
        QCOMPARE(assistantState().messages.first().content, text("assistant.commands.seo_round"));
        qmtest::waitIdle();
    }

    void pickersFollowTheEngine()
    {
        // Reset with the local Claude engine at hand. The first picker then stands on Claude, and
        // its menu offers two engines.
        fx.reset(true);
        auto *screen = open();
        configLoaded();
        QCOMPARE(pickerLabels(screen),
                 (QStringList{text("assistant.engineClaude"), text("assistant.claudeModels.default"), text("assistant.allSites")}));
        auto pickers = screen->composer()->pickers();
        QCOMPARE(pickers[1]->options().size(), 4);
        pickers[1]->choose(QStringLiteral("opus"));
        // The new label does not show within choose() itself, so it is waited for. value(1) gives
        // a blank string instead of a crash should the list be shorter for a moment.
        QVERIFY(qmtest::spinUntil([&] { return pickerLabels(screen).value(1) == text("assistant.claudeModels.opus"); }, 2000));
        QCOMPARE(pickerLabels(screen).value(1), text("assistant.claudeModels.opus"));

        // Choosing through the menu, as a user does.
        QMenu *menu = screen->composer()->pickers()[0]->openMenu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 2);
        menu->actions()[0]->trigger();
        qmtest::settle();
        QCOMPARE(assistantState().engine, QStringLiteral("server"));
        QCOMPARE(pickerLabels(screen),
                 (QStringList{text("assistant.engineServer"), QStringLiteral("Quill Pro"), text("assistant.allSites")}));
        // Read again after the change of engine, which brings other models with it; pointers from
        // before the change are not used any more.
        pickers = screen->composer()->pickers();
        QCOMPARE(pickers[2]->options().first(), (std::pair<QString, QString>{QString(), text("assistant.allSites")}));
        // An option is a pair of value and label. The value goes to the state, as checked below,
        // and the picker shows the label: 5e1a00000006 appears as bereketfirin.com.
        pickers[2]->choose(QStringLiteral("5e1a00000006"));
        qmtest::settle();
        QCOMPARE(pickerLabels(screen).value(2), QStringLiteral("bereketfirin.com"));
        QCOMPARE(assistantState().site, QStringLiteral("5e1a00000006"));
        screen->composer()->pickers()[1]->choose(QStringLiteral("quill-fast"));
        qmtest::settle();
        QCOMPARE(pickerLabels(screen).value(1), QStringLiteral("Quill Fast"));
    }

    void viewersSeeTheReadOnlyNote()
    {
        qmtest::wait(qm::session::switchOrg(QStringLiteral("org_bosphorus")));
        auto *screen = open();
        configLoaded();
        QVERIFY(shown<view::ChatNote>(screen).size() == 1);
        QVERIFY(qmtest::textsIn(screen).contains(text("assistant.readOnly")));
    }

    void clearEmptiesTheChat()
    {
        // One question and one failure: a failure stands in an assistant bubble too, so the page
        // shows one bubble of each kind.
        qmtest::storeChat(QStringLiteral("org_bosphorus"),
                          {{"messages", QJsonArray{qm::AsMsg::user("a").toJson(), qm::AsMsg::failure("b").toJson()}}});
        qmtest::wait(qm::session::switchOrg(QStringLiteral("org_bosphorus")));
        auto *screen = open();
        QCOMPARE(shown<view::UserBubble>(screen).size(), 1);
        QCOMPARE(shown<view::AssistantBubble>(screen).size(), 1);
        // The click clears at once; no question is asked in between.
        QTest::mouseClick(clearButton(screen), Qt::LeftButton);
        qmtest::settle();
        QVERIFY(assistantState().messages.isEmpty());
        QCOMPARE(shown<view::UserBubble>(screen).size(), 0);
        QCOMPARE(cardTitles(screen).size(), 5);
        // The stored record has to be emptied along with the page, or the old chat would be back
        // at the next load.
        QVERIFY(qmtest::storedChat(QStringLiteral("org_bosphorus")).value("messages").toArray().isEmpty());
    }

    void dotsHopInTurn()
    {
        // The first argument is the moment within a round, the second the dot. The first dot rests
        // at 0, is 3 up at 0.25 and is down again by 0.75. At 0.25 the second dot is still lower,
        // which makes the hops follow one another.
        QCOMPARE(view::Dots::lift(0, 0), 0.0);
        // The height is a computed floating-point value, so it is compared with a small tolerance.
        QVERIFY(qAbs(view::Dots::lift(0.25, 0) - 3) < 1e-9);
        QCOMPARE(view::Dots::lift(0.25, 1) < view::Dots::lift(0.25, 0), true);
        QCOMPARE(view::Dots::lift(0.75, 0), 0.0);
    }

    void orbTurnsOnlyWhileSpinning()
    {
        qm::AsOrb still(24);
        QVERIFY(!still.isTurning());
        QCOMPARE(still.sizeHint(), QSize(30, 30));
        still.setSpinning(true);
        QVERIFY(still.isTurning());
        still.setSpinning(false);
        QVERIFY(!still.isTurning());
        // An orb can also start out turning, without a call to setSpinning().
        qm::AsOrb spinning(34, true);
        QVERIFY(spinning.isTurning());
    }

    // However long the stored record, every message is there: the list builds the bubbles in
    // view only, opens at the last answer and reads the first question at its top.
    void aLongRecordShowsEveryMessage_data()
    {
        QTest::addColumn<int>("turns");
        QTest::newRow("5 turns") << 5;
        QTest::newRow("500 turns") << 500;
    }
    void aLongRecordShowsEveryMessage()
    {
        QFETCH(int, turns);
        QJsonArray chat;
        // Each turn adds two messages, so questions have even row numbers and answers odd ones.
        // With 500 turns there are 1000 rows, and the last, row 999, is Answer 499.
        for (int i = 0; i < turns; ++i) {
            chat.append(qm::AsMsg::user(QStringLiteral("Question %1").arg(i)).toJson());
            chat.append(qm::AsMsg{"assistant", QStringLiteral("## Answer %1\n\nThe **sites** are fine.\n\n- one\n- two").arg(i),
                                  QStringLiteral("quill-pro · 4 turns"), false}
                            .toJson());
        }
        qmtest::storeChat(QStringLiteral("org_bosphorus"), {{"messages", chat}, {"engine", "server"}});
        qmtest::wait(qm::session::switchOrg(QStringLiteral("org_bosphorus")));
        auto *screen = open();
        qm::ui::LazyList *list = screen->messageList();
        // The count is of rows, whether or not a widget has been built for them.
        QCOMPARE(list->count(), 2 * turns);
        QScrollBar *bar = screen->chatList()->verticalScrollBar();
        const int last = 2 * turns - 1;
        // The bar alone proves little, as value and maximum are also equal while both are 0. The
        // last row has to be in view as well.
        QVERIFY(qmtest::spinUntil([&] { return inView(screen, list->rowWidget(last)) && bar->value() == bar->maximum(); }, 10000));
        auto *end = qobject_cast<view::AssistantBubble *>(list->rowWidget(last));
        QVERIFY(end);
        // The record holds "## Answer"; the plain text comes without the heading marks.
        QVERIFY(end->findChild<qm::ui::MarkdownText *>()->plainText().startsWith(QStringLiteral("Answer %1").arg(turns - 1)));
        // A screen's worth of bubbles, not one per message.
        QVERIFY2(list->widgetCount() <= std::min(2 * turns, 40), qPrintable(QString::number(list->widgetCount())));

        bar->setValue(0);
        // After the jump the top rows still have to be built and laid out, so both are waited for
        // before their widgets are used.
        QVERIFY(qmtest::spinUntil([&] { return inView(screen, list->rowWidget(0)) && inView(screen, list->rowWidget(1)); }, 10000));
        auto *first = qobject_cast<view::UserBubble *>(list->rowWidget(0));
        QVERIFY(first);
        QCOMPARE(first->findChild<QLabel *>()->text(), QStringLiteral("Question 0"));
        auto *answer = qobject_cast<view::AssistantBubble *>(list->rowWidget(1));
        QVERIFY(answer);
        QVERIFY(answer->findChild<qm::ui::MarkdownText *>()->plainText().startsWith(QStringLiteral("Answer 0\n")));
        // The same on the accessibility tree: the list's first item is the first question.
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(list);
        QVERIFY(a && a->childCount() > 0);
        // The whole branch below the item is searched, as the question may be the name of a label
        // deeper in the bubble.
        QVERIFY(accessibleTexts(a->child(0)).contains(QStringLiteral("Question 0")));
    }

    // Bubbles are made before they stand in the page, and still take its theme: an answer's
    // text and an error's text in the theme's text colour, in both themes.
    void bubblesTakeThePagesTheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void bubblesTakeThePagesTheme()
    {
        QFETCH(bool, dark);
        // The theme is set before the page opens, so the bubbles are built with this mode already
        // in force.
        fx.screen.theme->setMode(dark ? qm::AppThemeMode::dark : qm::AppThemeMode::light);
        const QJsonArray chat{qm::AsMsg{"assistant", QStringLiteral("Plain and **bold**"), QStringLiteral("quill-pro"), false}.toJson(),
                              qm::AsMsg::failure(QStringLiteral("It failed")).toJson()};
        qmtest::storeChat(QStringLiteral("org_bosphorus"), {{"messages", chat}, {"engine", "server"}});
        qmtest::wait(qm::session::switchOrg(QStringLiteral("org_bosphorus")));
        auto *screen = open();
        const auto answers = shown<view::AssistantBubble>(screen);
        QCOMPARE(answers.size(), 2);
        auto *md = answers[0]->findChild<qm::ui::MarkdownText *>();
        QVERIFY(md);
        // From here on `text` is this colour and hides the text() lookup of the strings.
        const QColor text = md->th().text;
        QCOMPARE(text, (dark ? qm::AppTheme::dark() : qm::AppTheme::light()).text);
        const QList<qm::ui::TextSpan> spans = md->blockSpans(0);
        // The block splits where the style changes: "Plain and " and "bold". Each span carries its
        // own colour, so both are checked.
        QCOMPARE(spans.size(), 2);
        QCOMPARE(spans[0].color, text);
        QCOMPARE(spans[1].color, text);
        auto *error = answers[1]->findChild<view::SelectableText *>();
        QVERIFY(error);
        QCOMPARE(error->label()->palette().color(QPalette::WindowText), text);
        fx.screen.theme->setMode(qm::AppThemeMode::dark);
    }

    // A long answer comes in many pieces of the stream and ends shown whole: its whole text
    // in its bubble, as tall as that text laid out at once, the list at its end.
    void aStreamedLongAnswerEndsShownWhole_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::newRow("2 KB") << 2 * 1024;
        QTest::newRow("200 KB") << 200 * 1024;
    }
    void aStreamedLongAnswerEndsShownWhole()
    {
        QFETCH(int, bytes);
        const QString answer = longAnswer(bytes);
        // The service sends one JSON object per line. The closing newline is part of the event:
        // only with it is the line complete.
        const QByteArray done = QJsonDocument(QJsonObject{{"type", "done"}, {"text", answer}, {"model", "quill-pro"}, {"turns", 2}})
                                    .toJson(QJsonDocument::Compact)
            + '\n';
        QList<QByteArray> chunks = qmtest::ndjson({step(QStringLiteral("get_issues"))});
        // Cuts the event into at most 16 pieces whatever its length: 1600 bytes give pieces of
        // 101, fifteen full ones and one of 85. The cuts fall anywhere in the JSON, so the reader
        // has to join the pieces up to the newline before parsing.
        const qsizetype piece = done.size() / 16 + 1;
        for (qsizetype at = 0; at < done.size(); at += piece)
            chunks << done.mid(at, piece);
        fx.service.server->script(Script::stream(QStringLiteral("assistant"), chunks, 5).onMethod("POST"));
        auto *screen = open();
        configLoaded();
        assistant().send(QStringLiteral("Everything, please"));
        qmtest::waitIdle();
        qm::ui::LazyList *list = screen->messageList();
        // The question and the answer. The many pieces end up in one bubble, and the step leaves
        // no row of its own.
        QCOMPARE(list->count(), 2);
        QScrollBar *bar = screen->chatList()->verticalScrollBar();
        QVERIFY(qmtest::spinUntil([&] { return inView(screen, list->rowWidget(1)) && bar->value() == bar->maximum(); }, 10000));
        auto *bubble = qobject_cast<view::AssistantBubble *>(list->rowWidget(1));
        QVERIFY(bubble);
        auto *md = bubble->findChild<qm::ui::MarkdownText *>();
        QVERIFY(md);
        // text() is the Markdown source, which has to match to the last character; plainText()
        // below is what is shown of it.
        QCOMPARE(md->text(), answer);
        QVERIFY(md->plainText().endsWith(QStringLiteral("\nThe end of the answer.")));

        // The same text painted whole in one go lays out every block: the bubble's text comes
        // to that height, and the list to its end.
        qm::ui::MarkdownText whole(answer, 14);
        // Before the blocks are laid out the height is not yet final, so the widget gets four
        // times that room. The region painted then reaches past the last block and none is left
        // out.
        whole.resize(md->width(), 4 * whole.heightForWidth(md->width()));
        // A picture just records the drawing, so the text can be painted without a window.
        QPicture picture;
        QPainter painter(&picture);
        whole.render(&painter, QPoint(), QRegion(whole.rect()));
        painter.end();
        // Asked again after the painting, when all blocks are laid out; this is the height the
        // bubble has to arrive at.
        const int height = whole.heightForWidth(md->width());
        QVERIFY(qmtest::spinUntil([&] { return md->height() == height && bar->value() == bar->maximum(); }, 10000));
        QCOMPARE(md->height(), height);
        QVERIFY(bubble->height() >= height);
        QVERIFY(inView(screen, bubble));
        // Its last line stands in the view.
        const QWidget *viewport = screen->chatList()->viewport();
        // The y is that of the edge just below the text's last row, hence <=. In a viewport 700
        // high the last row is 699 and the edge may be 700.
        QVERIFY(md->mapTo(viewport, QPoint(0, md->height())).y() <= viewport->height());
    }

    void pictures()
    {
        const QString dir = qEnvironmentVariable("QM_ASSISTANT_SHOTS_DIR");
        // The pictures are for looking at, not compared with anything, so they are made only when
        // a directory is named.
        if (dir.isEmpty())
            QSKIP("no QM_ASSISTANT_SHOTS_DIR");
        QDir().mkpath(dir);
        // Dark in Turkish, light in English.
        for (const char *theme : {"dark", "light"}) {
            const bool dark = QLatin1String(theme) == QLatin1String("dark");
            // The language has to be in place first: the text() calls for the stored chat below
            // read it.
            qmtest::wait(qm::I18n::use(dark ? QStringLiteral("tr") : QStringLiteral("en")));
            const QString answer = dark
                ? QStringLiteral("## Özet\n\n**bereketfirin.com** için baktım.\n\n- Site sayısı: **12**\n- Ortalama sağlık: **71**\n"
                                 "- En sık sorun: `Eksik meta açıklaması`\n\n1. Önce 23 kırık bağlantıyı düzeltin.\n"
                                 "2. Sonra [ürün sayfalarına](https://bereketfirin.com/urunler) açıklama ekleyin.\n\n"
                                 "Önce kritik sorunları düzeltmenizi öneririm.")
                : QStringLiteral("## Summary\n\nI looked into **bereketfirin.com**.\n\n- Sites: **12**\n- Average health: **71**\n"
                                 "- Most frequent issue: `Missing meta description`\n\n1. Fix the 23 broken links first.\n"
                                 "2. Then add descriptions to the [product pages](https://bereketfirin.com/urunler).\n\n"
                                 "I suggest fixing the critical issues first.");
            const QJsonArray chat{
                qm::AsMsg::user(dark ? QStringLiteral("Bereket Fırın'da önce neyi düzeltmeliyim?")
                                     : QStringLiteral("What should I fix first on Bereket Fırın?"))
                    .toJson(),
                qm::AsMsg{"assistant", answer, QStringLiteral("quill-pro · ") + text("assistant.turns", {{"n", 4}}), false}.toJson(),
                qm::AsMsg::user(dark ? QStringLiteral("Peki backlinkler?") : QStringLiteral("And the backlinks?")).toJson(),
                qm::AsMsg::failure(text("assistant.errors.network")).toJson()};
            // Reset comes before the record is stored and the theme is set, so that both start
            // from a fresh fixture. The chat names Claude as its engine, so the program set up
            // below gives the answer and not the service.
            fx.reset(true);
            qmtest::storeChat(QStringLiteral("org_bosphorus"), {{"messages", chat}, {"engine", "claude"}});
            qmtest::wait(qm::session::switchOrg(QStringLiteral("org_bosphorus")));
            fx.screen.theme->setMode(dark ? qm::AppThemeMode::dark : qm::AppThemeMode::light);
            // The last question is still being answered.
            fx.claude.setStdout({R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"mcp__quillmor__get_backlinks"},)"
                                 R"({"type":"tool_use","name":"mcp__quillmor__get_competitors"}]}})"});
            // The program reports two tools and then neither goes on nor ends. This holds the turn
            // at two steps for as long as the pictures take.
            fx.claude.setHang(true);
            for (int width : {1360, 860}) {
                open({width, 860});
                configLoaded();
                // The turn started for the first width is still running when the page opens at the
                // second, so the question is sent only once and both pictures show the same chat.
                if (!assistantState().busy) {
                    assistant().send(dark ? QStringLiteral("Hangi backlinkleri kaybediyoruz?")
                                          : QStringLiteral("Which backlinks do we lose?"));
                    QVERIFY(qmtest::spinUntil([] { return assistantState().steps.size() == 2; }, 5000));
                }
                // Waits until nothing is sliding or fading in, so that a picture does not catch
                // the page halfway.
                QTRY_VERIFY_WITH_TIMEOUT(qmtest::animationsDone(fx.screen.root.get()), 10000);
                const QImage shot = fx.screen.root->grab().toImage();
                // Named by theme and width, for instance assistant-dark-1360.png, so the four
                // pictures do not overwrite one another.
                QVERIFY(shot.save(QStringLiteral("%1/assistant-%2-%3.png").arg(dir, QLatin1String(theme)).arg(width)));
            }
            // The hanging program never finishes its turn, so it has to be stopped before the chat
            // is cleared for the welcome.
            assistant().stop();
            qmtest::waitIdle(5000);
            // The welcome, at both widths.
            assistant().clear();
            for (int width : {1360, 860}) {
                open({width, 860});
                QTRY_VERIFY_WITH_TIMEOUT(qmtest::animationsDone(fx.screen.root.get()), 10000);
                QVERIFY(fx.screen.root->grab().toImage().save(
                    QStringLiteral("%1/assistant-welcome-%2-%3.png").arg(dir, QLatin1String(theme)).arg(width)));
            }
        }
        qmtest::wait(qm::I18n::use(QStringLiteral("en")));
    }
};

// Supplies main(). The .moc file is included after the class because a Q_OBJECT class defined in a
// .cpp file needs its generated code in the same file.
QM_TEST_MAIN(AssistantScreenTest)
#include "assistant_screen_test.moc"
