// The to-do tab, the social posts and the leads with 10,000 rows from the stand-in: wherever
// the page stands after scrolling down and back up, each row in view shows its own item and
// nothing of another (rows that scrolled away are refilled for others), and the widgets
// alive stay bounded by the rows in view.
#include "test_main.h"
#include "core/api/models.h"
#include "features/more/leads_screen.h"
#include "features/more/social_screen.h"
#include "features/todo/todo_screen.h"
#include "settings_helpers.h"
#include "ui/layout/lazy_list.h"
#include <QJsonArray>
#include <QRegularExpression>
#include <QScrollBar>

using namespace qmtest;

namespace long_card_lists {

// Large enough that keeping a widget for each item would break the bound on live widgets checked
// at each scroll step.
constexpr int kCards = 10000;

// Every optional part present in some rows and missing in others, so that a row is refilled
// for items of other parts too; each text names its item by "#n".
QJsonValue maybeText(bool present, const QString &text) { return present ? QJsonValue(text) : QJsonValue(QJsonValue::Null); }

// The moduli differ so that neighbouring rows carry different sets of parts; the pattern repeats
// after 60 items. Item 6 has an address and a phone but no rating or website, while item 7 has a
// rating and a website but no address or phone.
QJsonObject leadItem(int i)
{
    return {{"id", QStringLiteral("lead%1").arg(i)},
            {"name", QStringLiteral("Lead #%1").arg(i)},
            {"query", QStringLiteral("q%1").arg(i)},
            {"status", i % 5 == 0 ? "won" : "new"},
            {"rating", i % 3 == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(4.5)},
            {"siteStatus", maybeText(i % 4 != 0, QStringLiteral("ok"))},
            {"address", maybeText(i % 2 == 0, QStringLiteral("Street #%1").arg(i))},
            {"phone", maybeText(i % 3 != 1, QStringLiteral("+90 216 555 %1").arg(i))},
            {"email", maybeText(i % 4 == 1, QStringLiteral("a%1@lead.example").arg(i))},
            {"website", maybeText(i % 5 == 2, QStringLiteral("lead%1.example").arg(i))},
            {"createdAt", "2026-12-10T09:30:00Z"}};
}

// Even items are scheduled in 2026, the month changing every 1000 items and the day every 40: item
// 1040 gets month 1 + 1 = 2 and day 1 + 26 = 27, so 2026-02-27. Odd items have neither a scheduled
// nor a published time, which leaves createdAt, the first of a month in 2025.
QJsonObject postItem(int i, const char *status)
{
    return {{"id", QStringLiteral("post%1").arg(i)},
            {"kind", i % 2 ? "instagram" : "facebook_post"},
            {"text", QStringLiteral("Post #%1").arg(i)},
            {"status", status},
            {"account", maybeText(i % 3 != 0, QStringLiteral("@account #%1").arg(i))},
            {"scheduledAt",
             maybeText(i % 2 == 0,
                       QStringLiteral("2026-%1-%2T12:30:00Z")
                           .arg(1 + i / 1000 % 12, 2, 10, QLatin1Char('0'))
                           .arg(1 + i / 40 % 28, 2, 10, QLatin1Char('0')))},
            {"publishedAt", QJsonValue(QJsonValue::Null)},
            {"permalink", maybeText(i % 7 == 3, QStringLiteral("https://social.example/%1").arg(i))},
            {"error", maybeText(i % 11 == 5, QStringLiteral("Error #%1").arg(i))},
            {"createdAt", QStringLiteral("2025-%1-01T09:00:00Z").arg(1 + i % 12, 2, 10, QLatin1Char('0'))}};
}

QJsonObject taskItem(int i)
{
    return {{"id", QStringLiteral("task%1").arg(i)},
            {"title", QStringLiteral("Task #%1").arg(i)},
            {"status", i % 3 ? "awaiting_approval" : "proposed"},
            {"group", "technical"},
            {"impact", 1 + i % 5},
            {"site", QStringLiteral("Site #%1").arg(i)},
            {"workspace", "Anadolu"},
            {"dueAt", "2026-12-20T09:30:00Z"},
            {"description", maybeText(i % 2 == 1, QStringLiteral("Description #%1").arg(i))},
            {"createdAt", "2026-12-10T09:30:00Z"}};
}

QJsonObject contentItem(int i)
{
    return {{"id", QStringLiteral("content%1").arg(i)},
            {"title", QStringLiteral("Draft #%1").arg(i)},
            {"status", "review"},
            {"siteId", "site1"},
            {"site", QStringLiteral("Site #%1").arg(i)},
            {"wordCount", 900},
            {"createdAt", "2026-12-10T09:30:00Z"}};
}

// Texts, badges and button labels of one row.
QStringList rowTexts(const QWidget *row)
{
    // isVisibleTo(row) asks about a part relative to its row, so a part hidden for the current
    // item is left out although its widget still exists.
    QStringList out;
    for (const auto *t : row->findChildren<qm::ui::AppText *>())
        if (t->isVisibleTo(row))
            out << t->shownText();
    for (const auto *b : row->findChildren<qm::ui::AppBadge *>())
        if (b->isVisibleTo(row))
            out << b->shownText();
    for (const auto *b : row->findChildren<qm::ui::AppButton *>())
        if (b->isVisibleTo(row))
            out << b->label();
    return out;
}

// The "#n" in the row's texts.
QSet<int> itemsNamed(const QStringList &texts)
{
    static const QRegularExpression mark(QStringLiteral("#(\\d+)"));
    QSet<int> out;
    // Repeats fall together in the set. A row with "Lead #12" beside a left-over "Street #7" gives
    // {7, 12}, which differs from the expected {12}.
    for (const QString &t : texts)
        for (auto it = mark.globalMatch(t); it.hasNext();)
            out.insert(it.next().captured(1).toInt());
    return out;
}

// What the row of an item must show: its own texts, and those buttons that it has.
struct RowWanted {
    int item = -1; // -1: a row that names no item (a day's heading, the selection bar)
    QStringList texts;
    QStringList buttons;
    QStringList noButtons;
};

void settleRows()
{
    // processEvents() alone need not deliver deferred deletions, so they are sent explicitly;
    // otherwise discarded widgets would still count as alive. One round can post new events, hence
    // several.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace long_card_lists

using namespace long_card_lists;

// One test body serves three screens. It scripts the reply, builds the expected rows, waits until
// the lazy list has that many, then compares the rows in view at many scroll positions.
class LongCardListsTest : public QObject {
    Q_OBJECT
    ScreenFixture fx;

private Q_SLOTS:
    void initTestCase() { fx.start(); }
    void init()
    {
        fx.reset();
        fx.signIn(kEmail, kPassword);
    }

    void rowsInView_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("todo") << "todo";
        QTest::newRow("social") << "social";
        QTest::newRow("leads") << "leads";
    }
    void rowsInView()
    {
        QFETCH(QString, list);
        // expected[index] describes the list row with that index, headings and the selection bar
        // included, so each branch below has to append in display order.
        QList<RowWanted> expected;
        qm::ui::AppScreen *screen = nullptr;
        if (list == "leads") {
            QJsonArray leads;
            for (int i = 0; i < kCards; ++i) {
                const QJsonObject l = leadItem(i);
                leads.append(l);
                RowWanted e{i, {l.value("name").toString()}, {}, {}};
                // A part is required only when the item has it. A missing phone or e-mail puts its
                // buttons in noButtons instead: item 4, with 4 % 3 == 1, must show neither Call
                // nor WhatsApp.
                if (l.value("address").isString())
                    e.texts << l.value("address").toString();
                (l.value("phone").isString() ? e.buttons : e.noButtons) << "Call"
                                                                        << "WhatsApp";
                (l.value("email").isString() ? e.buttons : e.noButtons) << "E-mail";
                expected << e;
            }
            fx.service.server->script(qm::standin::Script::answer("leads?status=new", 200, envelope(leads)).onMethod("GET").repeat(0));
            screen = fx.show(new qm::LeadsScreen);
        } else if (list == "social") {
            QList<QJsonObject> posts;
            QJsonArray all;
            for (int i = 0; i < kCards; ++i) {
                posts << postItem(i, i % 4 == 0 ? "review" : i % 4 == 1 ? "published" : "failed");
                all.append(posts.last());
            }
            // The order comes from DayGroups: a row without an item for each day's heading, then
            // the posts of that day. post(g, k) is an index into the list the groups were built
            // from, so it can be used on posts directly.
            const qm::social_screen::DayGroups days(qm::api::JsonRows::of(posts));
            for (int g = 0; g < days.size(); ++g) {
                expected << RowWanted{};
                for (int k = 0; k < days.postCount(g); ++k) {
                    const QJsonObject &p = posts[days.post(g, k)];
                    const int i = p.value("id").toString().mid(4).toInt();
                    RowWanted e{i, {p.value("text").toString()}, {}, {}};
                    if (p.value("account").isString())
                        e.texts << p.value("account").toString();
                    if (p.value("error").isString())
                        e.texts << p.value("error").toString();
                    (p.value("status") == QLatin1String("review") ? e.buttons : e.noButtons) << "Approve"
                                                                                             << "Reject";
                    (p.value("permalink").isString() ? e.buttons : e.noButtons) << "Open post";
                    expected << e;
                }
            }
            fx.service.server->script(qm::standin::Script::answer("social/posts", 200, envelope(all)).onMethod("GET").repeat(0));
            // Fetched again and awaited before the screen opens, since the provider can hold a
            // value from an earlier test.
            qmtest::wait(qm::providers::appContainer->refresh(qm::providers::socialPostsProvider));
            screen = fx.show(new qm::SocialScreen);
        } else {
            // Tasks first, then the drafts, then the posts, as the tab shows them.
            QJsonArray tasks, content, social;
            QList<RowWanted> drafts, waiting;
            expected << RowWanted{}; // the selection bar
            for (int i = 0; i < kCards; ++i) {
                // Items ending in 8 become drafts and those ending in 9 posts, which leaves 8000
                // tasks and 1000 of each other kind. Drafts and posts are collected apart and
                // appended at the end, so expected has 1 + 10000 rows.
                if (i % 10 == 8) {
                    content.append(contentItem(i));
                    drafts << RowWanted{i, {QStringLiteral("Draft #%1").arg(i)}, {}, {"Approve"}};
                } else if (i % 10 == 9) {
                    social.append(postItem(i, "review"));
                    waiting << RowWanted{i, {QStringLiteral("Post #%1").arg(i)}, {"Approve", "Reject"}, {"Defer 7 days"}};
                } else {
                    const QJsonObject t = taskItem(i);
                    tasks.append(t);
                    RowWanted e{i, {t.value("title").toString()}, {"Approve", "Defer 7 days", "Reject"}, {}};
                    if (t.value("description").isString())
                        e.texts << t.value("description").toString();
                    expected << e;
                }
            }
            expected << drafts << waiting;
            const QJsonObject doc{{"tasks", tasks}, {"content", content}, {"social", social}};
            fx.service.server->script(qm::standin::Script::answer("tasks?status=pending", 200, envelope(doc)).onMethod("GET").repeat(0));
            screen = fx.show(new qm::TodoScreen);
        }
        qm::ui::LazyList *rows = nullptr;
        // The list is looked up on each poll because it need not exist until the reply is in. The
        // exact count matters: check() uses a row's index in expected with no bounds test of its
        // own.
        QVERIFY(spinUntil(
            [&] {
                rows = screen->findChild<qm::ui::LazyList *>();
                return rows && rows->count() == expected.size() && !rows->shownRows().isEmpty();
            },
            20000));
        settleRows();
        // The baseline for the later bound, taken after settling so that widgets due for deletion
        // do not inflate it.
        const int firstScreen = int(screen->findChildren<QWidget *>().size());

        QWidget *viewport = screen->scrollArea()->viewport();
        // A failed check returns from this lambda only, not from the test, so the scroll loop has
        // to ask currentTestFailed() to stop.
        const auto check = [&] {
            // The viewport's corner is mapped into the list's coordinates, where it can be
            // compared with the rows' geometry. Rows kept alive outside that rectangle are
            // skipped.
            const QRect view(rows->mapFrom(viewport, QPoint(0, 0)), viewport->size());
            int seen = 0;
            for (QWidget *row : rows->shownRows()) {
                if (!row->geometry().intersects(view))
                    continue;
                ++seen;
                const int index = rows->indexOf(row);
                const RowWanted &e = expected[index];
                const QStringList texts = rowTexts(row);
                const QString where = QStringLiteral("row %1: %2").arg(index).arg(texts.join(" | "));
                // The set must match exactly: a number of another item is as wrong as a missing
                // one, and a heading or the selection bar must name none.
                QVERIFY2(itemsNamed(texts) == (e.item < 0 ? QSet<int>() : QSet<int>{e.item}), qPrintable(where));
                for (const QString &t : e.texts)
                    QVERIFY2(texts.contains(t), qPrintable(where + " lacks " + t));
                for (const QString &b : e.buttons)
                    QVERIFY2(texts.contains(b), qPrintable(where + " lacks " + b));
                for (const QString &b : e.noButtons)
                    QVERIFY2(!texts.contains(b), qPrintable(where + " has " + b));
            }
            // Without this, a view with no rows in it would pass, as nothing would have been
            // compared.
            QVERIFY(seen > 0);
        };
        check();
        // Down a screen at a time over a stretch of the list, then back up in smaller steps.
        QScrollBar *bar = screen->scrollArea()->verticalScrollBar();
        // A scroll bar clamps setValue() to its maximum, so the range has to have grown to the
        // long list before the steps start; the bound is 10000 * 50 = 500000.
        QVERIFY(spinUntil([&] { return bar->maximum() > kCards * 50; }, 5000));
        for (int step = 0; step < 160 && !QTest::currentTestFailed(); ++step) {
            // 120 steps go down by a full view and 40 go back by a third of one. With a view 600
            // high that is +600, then -200, ending about 107 views below the start.
            bar->setValue(bar->value() + (step < 120 ? viewport->height() : -viewport->height() / 3));
            settleRows();
            check();
            const int alive = int(screen->findChildren<QWidget *>().size());
            // The slack of 150 allows for rows with more parts than the first ones had.
            QVERIFY2(alive <= firstScreen + 150, qPrintable(QStringLiteral("%1 widgets at step %2").arg(alive).arg(step)));
        }
        // And far down the list at once.
        bar->setValue(bar->maximum() - bar->maximum() / 5);
        settleRows();
        check();
        // Row heights differ, so four fifths of the scroll range need not be four fifths of the
        // rows; past the half is enough to show that the jump took effect.
        QVERIFY(rows->indexOf(rows->shownRows().first()) > expected.size() / 2);
    }
};

QM_TEST_MAIN(LongCardListsTest)
#include "long_card_lists_test.moc"
