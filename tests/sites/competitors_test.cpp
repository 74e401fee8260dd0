// The competitors screen against the stand-in: adding a competitor and a content idea with
// their exact requests, the gap rows' figures and colours in both layouts, the banner
// above them, the write right, and the hand-over to the assistant.
#include "test_main.h"
#include "features/assistant/assistant_controller.h"
#include "features/sites/competitors_screen.h"
#include "features/sites/data_source_banner.h"
#include "features/sites/gap_row.h"
#include "sites_test_helpers.h"
#include "ui/layout/app_list_item.h"
#include "ui/layout/empty_state.h"
#include "ui/text_controller.h"
#include <QJsonArray>

using qm::CompetitorsScreen;
using qm::standin::Script;

namespace {

// The strip on show: an empty one hides itself, a replaced one is hidden by its slot.
const qm::DataSourceBanner *bannerOf(const QWidget *w)
{
    // Settling comes first, so the search sees the tree after pending work has run, and every call
    // of this helper may move the screen on. A null result means no strip is on show.
    qmtest::settle();
    // isHidden reads the strip's own hide state. A strip inside a parent that is not yet visible
    // still counts, which isVisible would leave out.
    for (auto *b : w->findChildren<qm::DataSourceBanner *>())
        if (!b->isHidden())
            return b;
    return nullptr;
}

} // namespace

// One fixture serves all the cases: it is started once, and init() empties it and signs in again
// before each case. Most cases then go through open(), which returns a screen whose first loads
// are on show, and compare recorded requests, toasts and widget texts with exact values. Those
// counts hold only while nothing of an earlier case is left, so a new case must not rely on the
// order in which they run.
class CompetitorsTest : public QObject {
    Q_OBJECT

    qmtest::ScreenFixture fx;

    // Returns once both halves of the screen have something to show. The defaults give the wide
    // layout; a width of 880 gives the narrow one.
    CompetitorsScreen *open(const QString &site = qmtest::kSite, QSize size = {1360, 860})
    {
        // The domain stays the same whichever site id is passed, so a case that needs another
        // domain builds its screen itself.
        auto *screen = fx.show(new CompetitorsScreen(site, QStringLiteral("cagriodeme.com.tr")), size);
        // The competitor list has come when there is a row or when the empty text stands in its
        // place; waiting for rows alone would time out on a site without competitors.
        QM_WAIT_OR_FAIL(
            [&] {
                return !screen->findChildren<qm::ui::AppListItem *>().isEmpty()
                    || qmtest::showsText(screen, QStringLiteral("No competitors are followed yet."));
            },
            5000);
        // The gap half loads apart from the list and has three signs: the KEYWORD heading of the
        // wide table, the empty text, or a caption holding "Volume " in the narrow layout. An
        // error text is none of these, so a case that refuses the gap cannot use open().
        QM_WAIT_OR_FAIL(
            [&] {
                return qmtest::showsText(screen, QStringLiteral("KEYWORD")) || qmtest::showsText(screen, QStringLiteral("No keyword gap"))
                    || !qmtest::textsIn(screen).filter(QStringLiteral("Volume ")).isEmpty();
            },
            5000);
        return screen;
    }

private Q_SLOTS:
    void initTestCase() { fx.start(); }

    // The order matters: the old screen goes, the fixture is reset, and only then does the sign-in
    // start a new session. A case that needs another account repeats the last two steps.
    void init()
    {
        // The last screen goes a turn before the next one, so that its cells are dropped.
        fx.show(new QWidget);
        qmtest::settle();
        fx.reset();
        fx.signIn(qmtest::kEmail, qmtest::kPassword);
    }

    void kd_data()
    {
        QTest::addColumn<QJsonValue>("kd");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("shade");
        // The text is rounded to a whole number and the shade is checked apart from it: 29.6 reads
        // as 30 and is still easy, 59.4 reads as 59 and is medium, and 60 is already hard.
        QTest::newRow("29.6") << QJsonValue(29.6) << "30" << int(qm::sites::KdShade::easy);
        QTest::newRow("59.4") << QJsonValue(59.4) << "59" << int(qm::sites::KdShade::medium);
        QTest::newRow("60") << QJsonValue(60) << "60" << int(qm::sites::KdShade::hard);
        // Undefined marks a gap without the key. It gives a dash and a shade of its own, so it is
        // not taken for a difficulty of zero.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << "—" << int(qm::sites::KdShade::none);
    }

    void kd()
    {
        QFETCH(QJsonValue, kd);
        QFETCH(QString, text);
        QFETCH(int, shade);
        QJsonObject gap{{"keyword", "x"}};
        // The undefined row leaves the key out of the object altogether, which is the case the
        // dash is for.
        if (!kd.isUndefined())
            gap.insert("kd", kd);
        QCOMPARE(qm::sites::kdText(gap), text);
        QCOMPARE(int(qm::sites::kdShade(gap)), shade);
    }

    // Only the outer spaces are cut from the input: the scheme, the capital letter and the path go
    // out as they were typed. Blank text sends nothing.
    void addsACompetitorAsTyped()
    {
        auto *screen = open();
        // Both counts are taken after open() has seen the first loads, so that later growth can be
        // put down to the add.
        const auto gapReads = fx.service.requests(QStringLiteral("sites/5e1a00000001/competitors/gap?limit=100")).size();
        const auto reads = fx.service.requests(QStringLiteral("sites/5e1a00000001/competitors"), QStringLiteral("GET")).size();
        screen->domainInput()->setText(QStringLiteral("   "));
        // The call is run to its end before the requests are counted; a zero read earlier could
        // just mean that the request had not left yet.
        qmtest::wait(screen->addCompetitor());
        QCOMPARE(fx.service.requests(QStringLiteral("sites/5e1a00000001/competitors"), QStringLiteral("POST")).size(), 0);

        screen->domainInput()->setText(QStringLiteral("  https://Rakip.example/yol "));
        // The second add goes through the button, so the press is covered as well as the direct
        // call above.
        qmtest::buttonLabelled(screen, QStringLiteral("Add"))->accessiblePress();
        QVERIFY(qmtest::spinUntil([&] { return !qmtest::toastTexts().isEmpty(); }, 5000));
        const auto posts = fx.service.requests(QStringLiteral("sites/5e1a00000001/competitors"), QStringLiteral("POST"));
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts[0].json(), (QJsonObject{{"domain", "https://Rakip.example/yol"}}));
        QCOMPARE(qmtest::toastTexts(), QStringList{QStringLiteral("https://Rakip.example/yol added as a competitor")});
        QCOMPARE(screen->domainInput()->text(), QString());
        QVERIFY(qmtest::spinUntil([&] { return qmtest::rowTitles(screen).contains(QStringLiteral("https://Rakip.example/yol")); }, 5000));
        QVERIFY(qmtest::rowTitles(screen).contains(QStringLiteral("https://Rakip.example/yol")));
        // An add reads the competitor list again but not the gap: the first count has to grow,
        // while the gap count below has to stay the same.
        QVERIFY(fx.service.requests(QStringLiteral("sites/5e1a00000001/competitors"), QStringLiteral("GET")).size() > reads);
        QCOMPARE(fx.service.requests(QStringLiteral("sites/5e1a00000001/competitors/gap?limit=100")).size(), gapReads);
    }

    // On a refusal the toast carries the message of the answer, not its error code, and the input
    // keeps its text so that the user can correct it.
    void failedAddKeepsTheText()
    {
        auto *screen = open();
        // The list is read from the same path, so the answer is bound to POST; without that, a
        // read of the list would get the 422 too.
        fx.service.server->script(Script::answer(QStringLiteral("sites/5e1a00000001/competitors"), 422,
                                                 QJsonObject{{"error", "invalid_domain"}, {"message", "Not a domain."}})
                                      .onMethod(QStringLiteral("POST")));
        screen->domainInput()->setText(QStringLiteral("x"));
        qmtest::wait(screen->addCompetitor());
        QCOMPARE(qmtest::toastTexts(), QStringList{QStringLiteral("Not a domain.")});
        QCOMPARE(screen->domainInput()->text(), QStringLiteral("x"));
    }

    void ideaFromAGapKeyword()
    {
        auto *screen = open();
        // Both labels are collected because a used button changes from "Content idea" to "Idea
        // added". The total therefore stays at 8 before and after, which shows that the button was
        // changed in place of being removed or doubled.
        const auto ideaButtons = [&] {
            QList<qm::ui::AppButton *> out;
            for (auto *b : screen->findChildren<qm::ui::AppButton *>())
                if (b->isVisibleTo(screen) && (b->label() == QLatin1String("Content idea") || b->label() == QLatin1String("Idea added")))
                    out << b;
            return out;
        };
        QCOMPARE(ideaButtons().size(), 8);
        qmtest::wait(screen->idea(QStringLiteral("sanal pos fiyat")));
        const auto posts = fx.service.requests(QStringLiteral("sites/5e1a00000001/content"), QStringLiteral("POST"));
        QCOMPARE(posts.size(), 1);
        // The title is the keyword with its first letter in upper case, while the keyword itself
        // goes out unchanged. The comparison is of the whole object, so an extra key would fail
        // it.
        QCOMPARE(posts[0].json(), (QJsonObject{{"title", "Sanal pos fiyat"}, {"targetKeywords", QJsonArray{"sanal pos fiyat"}}}));
        QCOMPARE(qmtest::toastTexts(), QStringList{QStringLiteral("Content idea added")});
        auto *done = qmtest::buttonLabelled(screen, QStringLiteral("Idea added"));
        // The changed button is inactive, so the same keyword cannot be sent twice from one visit.
        QVERIFY(done && !done->isActive());
        QCOMPARE(ideaButtons().size(), 8);
        // A new visit starts without ideas.
        auto *again = open();
        QVERIFY(!qmtest::buttonLabelled(again, QStringLiteral("Idea added")));
    }

    void rowsInBothLayouts_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("texts");
        // The wide layout gives each figure a cell of its own, the narrow one joins them in a
        // caption. In both, 41.2 is rounded to 41 and 3600 gets a thousands separator; the row has
        // no best position, so a dash stands there.
        QTest::newRow("wide") << 1360 << QStringList{"KEYWORD", "kelime", "3,600", "41", "#—"};
        QTest::newRow("narrow") << 880 << QStringList{"kelime", "Volume 3,600 · KD 41 · best —"};
    }

    void rowsInBothLayouts()
    {
        QFETCH(int, width);
        QFETCH(QStringList, texts);
        // Both answers are scripted before open(), because the screen asks for its data as soon as
        // it is shown.
        fx.service.server->script(
            Script::answer(QStringLiteral("sites/5e1a00000001/competitors/gap?limit=100"), 200,
                           qmtest::envelope(QJsonArray{QJsonObject{{"keyword", "kelime"}, {"volume", 3600}, {"kd", 41.2}}})));
        // Three shapes of competitor: one with its own intersections, one with only a total in its
        // stats, and one whose stats are a string where an object is expected.
        fx.service.server->script(
            Script::answer(
                QStringLiteral("sites/5e1a00000001/competitors"), 200,
                qmtest::envelope(QJsonArray{QJsonObject{{"domain", "a.example"},
                                                        {"intersections", 62},
                                                        {"stats", QJsonObject{{"gap", 1}, {"theyWin", 2}, {"weWin", 3}, {"total", 9}}}},
                                            QJsonObject{{"domain", "b.example"}, {"stats", QJsonObject{{"total", 5}}}},
                                            QJsonObject{{"domain", "c.example"}, {"stats", "none"}}}))
                .onMethod(QStringLiteral("GET")));
        auto *screen = open(qmtest::kSite, {width, 860});
        // open() is content with the table heading, so the row itself is waited for here.
        QVERIFY(qmtest::waitForText(screen, QStringLiteral("kelime")));
        const QStringList shown = qmtest::textsIn(screen);
        for (const QString &t : texts)
            QVERIFY2(shown.contains(t), qPrintable(t + " in " + shown.join('|')));
        // The shared figure is intersections when present, so 62 wins over the total of 9. Without
        // it the total of 5 is used, and stats that are not an object give 0.
        QCOMPARE(qmtest::badgeTexts(screen), (QStringList{"Shared: 62", "Shared: 5", "Shared: 0"}));
        QStringList subtitles;
        for (auto *row : screen->findChildren<qm::ui::AppListItem *>())
            subtitles << row->subtitleText();
        QCOMPARE(subtitles.first(), QStringLiteral("Gap 1 · they win 2 · we win 3"));
        // The string in stats is read as no figures at all: the row stays and shows zeros.
        QCOMPARE(subtitles.last(), QStringLiteral("Gap 0 · they win 0 · we win 0"));
    }

    void viewerSeesNoWriteControls()
    {
        // init() has already signed in an account that may write, so the session is dropped before
        // the viewer signs in.
        fx.reset();
        fx.signIn(qmtest::kViewer, qmtest::kViewerPassword);
        // The site gets one gap row, since the idea button belongs to a row; with an empty gap its
        // absence would prove nothing.
        fx.service.server->script(Script::answer(QStringLiteral("sites/5e1a0000000d/competitors/gap?limit=100"), 200,
                                                 qmtest::envelope(QJsonArray{QJsonObject{{"keyword", "haber"}, {"volume", 10}}})));
        auto *screen = fx.show(new CompetitorsScreen(QStringLiteral("5e1a0000000d"), QStringLiteral("bogazicihaber.com")));
        QVERIFY(qmtest::waitForText(screen, QStringLiteral("haber")));
        QVERIFY(qmtest::showsText(screen, QStringLiteral("No competitors are followed yet.")));
        QStringList buttons;
        for (auto *b : screen->findChildren<qm::ui::AppButton *>())
            if (b->isVisibleTo(screen))
                buttons << b->label();
        // Not one button may be visible: this covers the add button of the form as well as those
        // of the gap row.
        QCOMPARE(buttons, QStringList{});
    }

    void bannerAboveTheFigures()
    {
        auto *screen = open(QStringLiteral("5e1a00000005"));
        QVERIFY(qmtest::spinUntil([&] { return bannerOf(screen) && bannerOf(screen)->shown(); }, 5000));
        // The strip is looked up again after the wait, because the lookup settles and a rebuild
        // may have replaced the strip seen before.
        auto *banner = bannerOf(screen);
        QVERIFY(banner && banner->shown());
        // The message is held as a key, so this check does not depend on the language of the text.
        QCOMPARE(banner->shown()->message, QStringLiteral("dataSource.unverified"));
        QVERIFY(qmtest::showsText(screen, QStringLiteral("No keyword gap")));
    }

    // Each half of the screen fails alone: a refused gap puts the server's message in its place,
    // and the competitor rows still arrive.
    void loadFailuresShowTheirText()
    {
        fx.service.server->script(Script::answer(QStringLiteral("sites/5e1a00000001/competitors/gap?limit=100"), 403,
                                                 QJsonObject{{"error", "plan_required"}, {"message", "The gap needs the Pro plan."}}));
        fx.service.server->script(Script::answer(QStringLiteral("sites/5e1a00000001/keywords"), 403,
                                                 QJsonObject{{"error", "plan_required"}, {"message", "No keywords on this plan."}}));
        // The screen is built directly, as open() would wait for a gap that is refused here.
        auto *screen = fx.show(new CompetitorsScreen(qmtest::kSite, QStringLiteral("cagriodeme.com.tr")));
        QVERIFY(qmtest::waitForText(screen, QStringLiteral("The gap needs the Pro plan.")));
        QVERIFY(qmtest::spinUntil([&] { return qmtest::rowTitles(screen).contains(QStringLiteral("iyzico.example")); }, 5000));
        QVERIFY(qmtest::rowTitles(screen).contains(QStringLiteral("iyzico.example")));
        QVERIFY(!bannerOf(screen));
    }

    // The request goes to the organisation's chat and the assistant tab opens.
    void writeHandsOverToTheAssistant()
    {
        auto *screen = open();
        screen->write(QStringLiteral("sanal pos fiyat"));
        // The list is compared straight after the call with no wait between, so write() has to
        // navigate before it returns.
        QCOMPARE(fx.opened, QStringList{QStringLiteral("go /assistant")});
        // The message is read from the app-wide container, which is where the assistant page would
        // find it; the competitors screen holds no copy that is checked.
        const auto &state = qm::providers::appContainer->notifier(qm::assistant_controller::assistantProvider).state();
        QVERIFY(!state.messages.isEmpty());
        QCOMPARE(state.messages.first().role, QStringLiteral("user"));
        QVERIFY(state.messages.first().content.contains(QStringLiteral("\"sanal pos fiyat\"")));
        QVERIFY(state.messages.first().content.contains(QStringLiteral("cagriodeme.com.tr")));
        // This notifier belongs to the container and not to the screen, so closing the screen
        // would not end the conversation. It is stopped here and not left to run into the next
        // case.
        qm::providers::appContainer->notifier(qm::assistant_controller::assistantProvider).stop();
    }
};

// The class carries Q_OBJECT inside a .cpp, so the output of moc has to be included after it;
// without that line the test does not link.
QM_TEST_MAIN(CompetitorsTest)
#include "competitors_test.moc"
