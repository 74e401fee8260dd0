// The notifications list against the stand-in: the unread count and its read-all icon,
// opening read and unread cards with and without links, read-all (also when refused),
// the texts of the cards, and cards refilled for other rows as the list scrolls.
#include "test_main.h"
#include "features/notifications/notification_card.h"
#include "features/notifications/notifications_screen.h"
#include "org_fixture.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/lazy_list.h"
#include "ui/layout/tappable.h"
#include "ui/primitives/glass_card.h"
#include <QGraphicsOpacityEffect>
#include <QScrollArea>
#include <QScrollBar>

using qm::NotificationsScreen;
using namespace qmtest;

namespace {

QJsonObject notif(const QString &id, const QJsonValue &readAt, const QJsonValue &href = QJsonValue::Undefined)
{
    QJsonObject n{
        {"id", id}, {"title", "Title " + id}, {"event", "crawl.finished"}, {"createdAt", "2026-12-15T10:00:00Z"}, {"severity", "info"}};
    if (!readAt.isUndefined())
        n.insert("readAt", readAt);
    if (!href.isUndefined())
        n.insert("href", href);
    return n;
}

} // namespace

class NotificationsTest : public QObject {
    Q_OBJECT

    ScreenFixture fx;

    NotificationsScreen *open(const QString &waitFor)
    {
        fx.signIn("demo@quillmor.example", "demo-pass-2026");
        auto *screen = fx.show(new NotificationsScreen);
        // A cell kept from the last test shows its old value until the new reply is in.
        QM_WAIT_OR_FAIL([&] { return count(fx, "notifications") >= 1; }, 5000);
        QM_WAIT_OR_FAIL([] { return !qm::providers::appContainer->read(qm::providers::notificationsProvider).isLoading(); }, 5000);
        QM_WAIT_OR_FAIL([&] { return waitFor.isEmpty() ? textsIn(screen).contains("No notifications") : card(screen, waitFor) != nullptr; },
                        5000);
        return screen;
    }

private Q_SLOTS:
    void initTestCase() { fx.start(); }
    void init() { fx.reset(); }

    void header_data()
    {
        QTest::addColumn<QJsonValue>("unread");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("readAll");
        QTest::newRow("three") << QJsonValue(3) << "3 unread" << true;
        QTest::newRow("numeric text") << QJsonValue("2") << "2 unread" << true;
        QTest::newRow("zero") << QJsonValue(0) << "All caught up" << false;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << "All caught up" << false;
    }
    void header()
    {
        QFETCH(QJsonValue, unread);
        QFETCH(QString, subtitle);
        QFETCH(bool, readAll);
        QJsonObject doc{{"items", QJsonArray{}}};
        if (!unread.isUndefined())
            doc.insert("unread", unread);
        serve(fx, "notifications", doc);
        auto *screen = open({});
        // The empty list still shows the count the reply gives.
        QCOMPARE(shown<qm::ui::EmptyState>(screen).size(), 1);
        QVERIFY2(textsIn(screen).contains("No notifications"), qPrintable(textsIn(screen).join("|")));
        QVERIFY(spinUntil([&] { return textsIn(screen).contains(subtitle); }, 2000));
        QVERIFY2(textsIn(screen).contains(subtitle), qPrintable(textsIn(screen).join('|')));
        QCOMPARE(named(screen, "done_all") != nullptr, readAll);
        QVERIFY(named(screen, "tune"));
        named<qm::ui::Tappable>(screen, "tune")->accessiblePress();
        QCOMPARE(fx.opened, QStringList{"push /settings/push"});
    }

    void openUnreadWithLink()
    {
        auto *screen = open("ntf_ana_3");
        // In the program the frame watches the user (its unread count); here the test does,
        // so that marking read asks for the user again.
        const auto watchMe = qm::providers::appContainer->listen(
            qm::providers::meProvider, [](const auto &) {}, true);
        QVERIFY(spinUntil([&] { return count(fx, "me") > 0; }, 5000));
        const int loads = count(fx, "notifications");
        const int me = count(fx, "me");
        fx.service.server->script(qm::standin::Script::delayed("notifications/ntf_ana_3/read", 400));
        card(screen, "ntf_ana_3")->accessiblePress();
        // Navigation first, before the mark-read request has been answered.
        QVERIFY(spinUntil([&] { return !fx.opened.isEmpty(); }, 300));
        QCOMPARE(fx.opened, QStringList{"push /leads"});
        QCOMPARE(count(fx, "notifications"), loads);
        QVERIFY(spinUntil([&] { return count(fx, "notifications") > loads && count(fx, "me") > me; }, 5000));
        QCOMPARE(fx.service.requests("notifications/ntf_ana_3/read", "POST").size(), 1);
        QCOMPARE(fx.service.requests("notifications/ntf_ana_3/read", "POST")[0].json(), QJsonObject{});
        QVERIFY(count(fx, "notifications") > loads);
    }

    void openRead_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("read, in-app link") << "ntf_ana_6" << QStringList{"go /todo"};
        QTest::newRow("read, no link") << "ntf_ana_11" << QStringList{};
    }
    void openRead()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, opened);
        auto *screen = open(id);
        QCOMPARE(card(screen, id)->findChild<QWidget *>("chevron") != nullptr, !opened.isEmpty());
        card(screen, id)->accessiblePress();
        qmtest::expectNothingFor(100);
        QCOMPARE(fx.opened, opened);
        QCOMPARE(count(fx, "notifications/" + id + "/read", "POST"), 0);
    }

    void unreadWithoutRouteIsMarked()
    {
        serve(fx, "notifications",
              QJsonObject{{"items", QJsonArray{notif("n1", QJsonValue::Undefined, "ftp://elsewhere")}}, {"unread", 1}});
        auto *screen = open("n1");
        QVERIFY(!card(screen, "n1")->findChild<QWidget *>("chevron"));
        // The stand-in does not know "n1": the refusal is swallowed.
        card(screen, "n1")->accessiblePress();
        QVERIFY(spinUntil([&] { return count(fx, "notifications/n1/read", "POST") == 1; }, 5000));
        qmtest::expectNothingFor(100);
        QVERIFY(fx.opened.isEmpty());
        QVERIFY(toastTexts().isEmpty());
    }

    // The id goes into the mark-read path as one segment; without a usable id nothing is
    // sent, while the card still opens its link.
    void markReadIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("sent");
        QTest::newRow("slash") << "n/1"
                               << "/api/mobile/v1/notifications/n%2F1/read";
        QTest::newRow("blank") << "n 2"
                               << "/api/mobile/v1/notifications/n%202/read";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("dots") << ".."
                              << "";
    }
    void markReadIds()
    {
        QFETCH(QString, id);
        QFETCH(QString, sent);
        serve(fx, "notifications", QJsonObject{{"items", QJsonArray{notif(id, QJsonValue::Undefined, "/leads")}}, {"unread", 1}});
        fx.signIn("demo@quillmor.example", "demo-pass-2026");
        auto *screen = fx.show(new NotificationsScreen);
        // The list shows the last test's cell until this reply is in, and then refills: the
        // card is found and pressed with no turn of the event loop in between.
        qm::ui::GlassCard *target = nullptr;
        QVERIFY(spinUntil(
            [&] {
                for (const auto &[c, texts] : textsByCard<qm::ui::GlassCard>(screen))
                    if (texts.contains("Title " + id))
                        target = c;
                return target != nullptr;
            },
            5000));
        fx.service.server->clearLog();
        target->accessiblePress();
        QVERIFY(spinUntil([&] { return fx.opened == QStringList{"push /leads"}; }, 2000));
        // A later request as the marker: anything the tap sent is logged before it.
        named<qm::ui::Tappable>(screen, "done_all")->accessiblePress();
        QVERIFY(spinUntil([&] { return count(fx, "notifications/read", "POST") == 1; }, 5000));
        QStringList posts;
        for (const auto &r : fx.service.server->log())
            if (r.method == "POST" && r.path != "/api/mobile/v1/notifications/read")
                posts << r.path;
        QCOMPARE(posts, sent.isEmpty() ? QStringList() : QStringList{sent});
    }

    void readAll_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("accepted") << 200;
        QTest::newRow("refused") << 500;
    }
    void readAll()
    {
        QFETCH(int, status);
        auto *screen = open("ntf_ana_1");
        if (status != 200)
            fx.service.server->script(qm::standin::Script::answer("notifications/read", status));
        const int loads = count(fx, "notifications");
        named<qm::ui::Tappable>(screen, "done_all")->accessiblePress();
        QVERIFY(spinUntil([&] { return count(fx, "notifications") > loads; }, 5000));
        QCOMPARE(fx.service.requests("notifications/read", "POST")[0].json(), QJsonObject{});
        QVERIFY(toastTexts().isEmpty());
        if (status == 200) {
            QVERIFY(spinUntil([&] { return textsIn(screen).contains("All caught up"); }, 5000));
            QVERIFY(!named(screen, "done_all"));
        }
    }

    void cardTexts()
    {
        QJsonObject odd = notif("n1", QJsonValue::Null);
        odd.insert("event", "mystery.event");
        odd.insert("createdAt", "not a date");
        odd.insert("body", "");
        QJsonObject readEmpty = notif("n2", "");
        readEmpty.insert("body", "Two pages lost their titles");
        serve(fx, "notifications", QJsonObject{{"items", QJsonArray{odd, readEmpty}}, {"unread", 1}});
        auto *screen = open("n2");
        QCOMPARE(textsIn(card(screen, "n1")), (QStringList{"Title n1", QString::fromUtf8("mystery.event · \u2014")}));
        QVERIFY(!card(screen, "n1")->graphicsEffect());
        QCOMPARE(textsIn(card(screen, "n2")).mid(0, 2), (QStringList{"Title n2", "Two pages lost their titles"}));
        auto *fade = qobject_cast<QGraphicsOpacityEffect *>(card(screen, "n2")->graphicsEffect());
        QVERIFY(fade);
        QCOMPARE(fade->opacity(), 0.75);
    }

    // Every card shows the row it stands for, whichever row its widget was made for: a
    // card that scrolled away is refilled for another of its parts (a body or none, a link
    // to a page or none, read or unread), and its texts, fade and chevron are that row's.
    void cardsFollowTheirRowsWhileScrolling()
    {
        QJsonArray items;
        QHash<QString, QJsonObject> byId;
        for (int i = 0; i < 300; ++i) {
            QJsonObject n =
                notif(QStringLiteral("r%1").arg(i), i % 4 == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue("2026-12-15T11:00:00Z"),
                      i % 2 == 0 ? QJsonValue("/leads") : QJsonValue(QJsonValue::Null));
            if (i % 3 != 1)
                n.insert("body", QStringLiteral("Body of row %1").arg(i));
            items.append(n);
            byId.insert(n.value("id").toString(), n);
        }
        serve(fx, "notifications", QJsonObject{{"items", items}, {"unread", 75}});
        auto *screen = open("r0");
        auto *list = screen->findChild<qm::ui::LazyList *>();
        QVERIFY(list);
        QCOMPARE(list->count(), 300);
        QScrollBar *bar = screen->scrollArea()->verticalScrollBar();
        QHash<const QWidget *, QSet<QString>> shownOn;
        QSet<QString> seen;
        for (int step = 0; step < 400 && !seen.contains("r299"); ++step) {
            for (const auto &[c, texts] : textsByCard<qm::notifications::NotificationCard>(screen)) {
                const QString id = c->objectName();
                QVERIFY2(byId.contains(id), qPrintable(id));
                const QJsonObject n = byId.value(id);
                QStringList want{"Title " + id};
                if (n.contains("body"))
                    want << n.value("body").toString();
                QCOMPARE(texts.mid(0, want.size()), want);
                QCOMPARE(texts.size(), want.size() + 1);
                QCOMPARE(c->graphicsEffect() != nullptr, !n.value("readAt").isNull());
                QCOMPARE(named(c, "chevron") != nullptr, n.value("href").isString());
                shownOn[c].insert(id);
                seen.insert(id);
            }
            QVERIFY(list->widgetCount() < 60);
            bar->setValue(bar->value() + screen->scrollArea()->viewport()->height() / 2);
        }
        QVERIFY(seen.contains("r299"));
        QVERIFY(std::any_of(shownOn.cbegin(), shownOn.cend(), [](const QSet<QString> &ids) { return ids.size() > 1; }));
    }

    // An element of the list that is not an object shows no card; the others show.
    void onlyObjectsShowCards()
    {
        serve(fx, "notifications",
              QJsonObject{{"items", QJsonArray{notif("a", QJsonValue::Null), 5, QJsonValue::Null, "x", notif("b", "2026-12-15T11:00:00Z")}},
                          {"unread", 1}});
        auto *screen = open("b");
        QCOMPARE(screen->findChild<qm::ui::LazyList *>()->count(), 2);
        QVERIFY(card(screen, "a"));
        QCOMPARE(textsIn(card(screen, "b")).value(0), QStringLiteral("Title b"));
    }
};

QM_TEST_MAIN(NotificationsTest)
#include "notifications_test.moc"
