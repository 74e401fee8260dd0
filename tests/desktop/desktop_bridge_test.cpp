// The desktop bridge with the tray and window channels in memory, the stand-in service and
// a notification daemon of the test's own on a private session bus: the tray menu, its
// actions, the close request, and the notification poll with the toasts it shows.
#include "test_main.h"
#include "core/api/providers.h"
#include "core/auth/session.h"
#include "core/i18n.h"
#include "core/prefs.h"
#include "desktop/desktop_bridge.h"
#include "desktop/desktop_notifications.h"
#include "desktop/tray_state.h"
#include "desktop/window_events.h"
#include "fake_notification_daemon.h"
#include "memory_shell_channels.h"
#include "service_fixture.h"
#include "ui/language.h"
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using qm::DesktopBridge;
using qm::standin::Script;
using namespace std::chrono_literals;

namespace {

// The tests expect this key to hold the largest createdAt seen in a reply that had items. init()
// clears it, so a test that wants toasts from its first poll has to set it first.
const QString kWatermark = QStringLiteral("qm.desktop.lastNotif");
// Used both to script the answers and to count the requests. The list behind notificationsProvider
// is fetched with limit=100, so polls and list reloads are counted apart.
const QString kPoll = QStringLiteral("notifications?limit=20");

QStringList &messages()
{
    static QStringList list;
    return list;
}
QtMessageHandler g_previous = nullptr;
// Keeps a copy of each Qt message for the tests to search, then hands it on so it still reaches
// the normal output. g_previous is null until initTestCase() has stored the earlier handler, hence
// the check.
void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    messages() << text;
    if (g_previous)
        g_previous(type, context, text);
}

// Title, body and link are all built from the id, so a test can tell which item it got: notif("5",
// ...) gives "Title 5" and "/sites/5". An unread item carries readAt as JSON null; a read one
// carries a time.
QJsonObject notif(const QString &id, const QString &createdAt, const QString &severity = QStringLiteral("info"), bool read = false)
{
    return {{"id", id},
            {"title", QStringLiteral("Title ") + id},
            {"body", QStringLiteral("Body ") + id},
            {"href", QStringLiteral("/sites/") + id},
            {"severity", severity},
            {"createdAt", createdAt},
            {"readAt", read ? QJsonValue(QStringLiteral("2026-03-09T00:00:00Z")) : QJsonValue(QJsonValue::Null)}};
}

// The unread number is given apart from the items and need not match them: reply(3, {}) reports
// three unread with an empty list, which tests the count without involving toasts.
Script reply(int unread, const QJsonArray &items)
{
    Script s;
    s.path = kPoll;
    s.status = 200;
    s.body = QJsonDocument(QJsonObject{{"ok", true}, {"data", QJsonObject{{"unread", unread}, {"items", items}}}}).toJson();
    return s;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and that order matters here:
// withoutToastsTheCountStillUpdates() needs a bus without a daemon, then starts the one that all
// later tests use. The fixture, the shell and the daemon outlive each test; the bridge is made
// anew by makeBridge().
class DesktopBridgeTest : public QObject {
    Q_OBJECT
    qmtest::ServiceFixture fx;
    qmtest::MemoryShellChannels shell;
    // Started by the first test and left running. init() only empties its list of toasts.
    FakeNotificationDaemon daemon;
    QTemporaryDir prefsDir;
    // Locations the bridge asked to open, in order, collected by the callback given in
    // makeBridge().
    QStringList opened;
    // Declared last, so it is destroyed before the shell, daemon and fixture it works with, even
    // if cleanup() has not reset it.
    std::unique_ptr<DesktopBridge> bridge;

    void signIn()
    {
        qmtest::wait(qm::session::signIn(QStringLiteral("demo@quillmor.example"), QStringLiteral("demo-pass-2026")));
        QCOMPARE(qm::AuthStore::instance().value().status, qm::AuthStatus::signedIn);
    }

    // A bridge whose tray and toasts are set up (or have failed).
    void makeBridge()
    {
        bridge = std::make_unique<DesktopBridge>(new QWidget, [this](QString location) { opened << location; });
        // The tool tip is the last of the three tray set-up calls, after the icon and the menu, so
        // seeing it means the tray is complete. The logged failure ends the wait as well, which
        // lets tests without a tray or a daemon use this helper too.
        QTRY_VERIFY(shell.log.contains(QStringLiteral("tray setToolTip {\"text\":\"Quillmor\"}"))
                    || messages().filter(QStringLiteral("[desktop] tray unavailable")).size() > 0);
        QTRY_VERIFY(bridge->notificationsReady() || messages().filter(QStringLiteral("notifications unavailable")).size() > 0);
    }

    // Returns when the poll has finished, so count and watermark can be compared straight after it
    // without retrying.
    void poll() { qmtest::wait(bridge->pollNow()); }

    QList<RecordedToast> toasts() const { return daemon.toasts; }

    // Counts since the server's log was last cleared, which init() does after signing in.
    int pollRequests() const { return fx.requests(kPoll).size(); }

    std::optional<QString> watermark() const { return qm::Prefs::get(kWatermark); }

    // Keeps the order in which the daemon received the toasts, so comparing the result also checks
    // which was shown first.
    QStringList summaries() const
    {
        QStringList out;
        for (const auto &t : daemon.toasts)
            out << t.summary;
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        g_previous = qInstallMessageHandler(&record);
        fx.start();
        shell.install(fx.engine->messenger());
        qm::desktop::WindowEvents::install();
        // Settings go to a file in a temporary directory, so the tests neither read nor change the
        // preferences of the user running them.
        qm::Prefs::initWith(std::make_unique<QSettings>(prefsDir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat));
        // QM_TEST_SOURCE_DIR has to name the source root. Unset, it reads as empty and the path
        // becomes /app/assets/i18n at the file system root.
        qm::I18n::setBundleDir(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + QStringLiteral("/app/assets/i18n"));
        qmtest::wait(qm::I18n::use(QStringLiteral("en")));
        // Polls only when a test asks, unless it sets its own times.
        DesktopBridge::setPollTimesForTesting(1h, 1h);
    }

    void init()
    {
        fx.reset();
        // A fresh object undoes whatever the last test changed, such as trayAvailable = false, and
        // is then installed again on the messenger.
        shell = qmtest::MemoryShellChannels{};
        shell.install(fx.engine->messenger());
        shell.preventClose = true; // as the window's set-up leaves it
        // This flag is kept outside the bridge, so it has to be put back by hand between tests.
        qm::desktop::setTrayIconExists(false);
        qmtest::wait(qm::Prefs::set(kWatermark, std::nullopt));
        daemon.toasts.clear();
        opened.clear();
        messages().clear();
        // Needed for each test: signed out, a poll sends no request, and
        // signedOutOrLoadingSendsNothing() leaves the store cleared.
        signIn();
        // Comes last so that the requests made by signing in are not counted by the test.
        fx.server->clearLog();
    }

    // Runs after a failed test too, so an old bridge is gone before init() replaces the shell.
    void cleanup() { bridge.reset(); }

    // Before any daemon runs: the toast set-up fails once, and the poll still keeps the
    // count current but never shows a toast in this bridge's life.
    void withoutToastsTheCountStillUpdates()
    {
        makeBridge();
        QVERIFY(!bridge->notificationsReady());
        QVERIFY2(messages().filter(QStringLiteral("[desktop] notifications unavailable: ")).size() == 1, qPrintable(messages().join('\n')));
        // Started after the bridge has failed its set-up, to show that a daemon appearing later is
        // not picked up.
        QVERIFY(daemon.start());
        // Both items below are unread and newer than this, so they would qualify for toasts.
        // Without it the silence could be put down to the first poll, which only records.
        qmtest::wait(qm::Prefs::set(kWatermark, QStringLiteral("2026-01-01T00:00:00Z")));
        fx.server->script(reply(3, {notif("n1", "2026-03-01T10:00:00Z"), notif("n2", "2026-03-01T09:00:00Z")}));
        poll();
        QCOMPARE(bridge->unreadCount(), 3);
        QCOMPARE(shell.toolTip, QStringLiteral("Quillmor \u00b7 Notifications (3)"));
        QCOMPARE(watermark(), std::optional<QString>(QStringLiteral("2026-03-01T10:00:00Z")));
        // A toast would come over the bus after the poll, so its absence is checked only after a
        // pause.
        qmtest::expectNothingFor(100);
        QCOMPARE(toasts().size(), 0);
    }

    void menuAndTooltipAtZeroAndThreeUnread()
    {
        makeBridge();
        // Checks the order of the set-up calls as well as their content. The icon path is resolved
        // from the directory of the test program.
        QCOMPARE(shell.log.mid(0, 3),
                 (QStringList{QStringLiteral("tray setIcon {\"path\":\"%1/data/assets/brand/tray.ico\",\"size\":18}")
                                  .arg(QCoreApplication::applicationDirPath()),
                              QStringLiteral("tray setContextMenu"), QStringLiteral("tray setToolTip {\"text\":\"Quillmor\"}")}));
        QCOMPARE(shell.menuLabels(), (QStringList{"Open Quillmor", "Quillmor AI", "Notifications", "Connect AI tools", "-", "Quit"}));
        QStringList keys;
        for (const QVariant &v : shell.menu)
            keys << v.toMap().value("key").toString() + QLatin1Char(':') + v.toMap().value("type").toString()
                    + (v.toMap().value("disabled").toBool() ? QStringLiteral(":disabled") : QString());
        // The separator has no key, so its entry starts with the colon.
        QCOMPARE(keys,
                 (QStringList{"open:normal", "assistant:normal", "notifications:normal", "connect:normal", ":separator:disabled",
                              "quit:normal"}));

        // No items at all: the 3 in the menu and tool tip can only come from the unread field.
        fx.server->script(reply(3, {}));
        poll();
        QCOMPARE(shell.menuLabels().value(2), QStringLiteral("Notifications (3)"));
        QCOMPARE(shell.toolTip, QStringLiteral("Quillmor \u00b7 Notifications (3)"));

        fx.server->script(reply(0, {}));
        poll();
        QCOMPARE(shell.menuLabels().value(2), QStringLiteral("Notifications"));
        QCOMPARE(shell.toolTip, QStringLiteral("Quillmor"));
    }

    void languageChangeRebuildsTheMenu()
    {
        makeBridge();
        fx.server->script(reply(2, {}));
        poll();
        bridge->show();
        qmtest::wait(qm::I18n::use(QStringLiteral("tr")));
        qm::ui::announceLanguageChange();
        // The 2 was polled before the language changed and no further reply is scripted, so the
        // rebuilt menu must reuse the bridge's stored count.
        QTRY_COMPARE(shell.menuLabels(),
                     (QStringList{"Quillmor'u aç", "Quillmor AI", "Bildirimler (2)", "AI araçlarını bağla", "-", "Çıkış"}));
        QCOMPARE(shell.toolTip, QStringLiteral("Quillmor \u00b7 Bildirimler (2)"));
        // The language is shared by the whole process, and the later tests compare English texts.
        qmtest::wait(qm::I18n::use(QStringLiteral("en")));
    }

    // Each row gives a tray event, the menu key (empty for plain mouse events), the exact shell
    // calls expected and the locations opened.
    void trayClicksShowTheWindowAndOpenPages_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("opens");
        const QStringList showFocus{QStringLiteral("window show"), QStringLiteral("window focus")};
        QTest::newRow("left click") << "mouseDown"
                                    << "" << showFocus << QStringList();
        QTest::newRow("right click") << "rightMouseDown"
                                     << "" << QStringList{QStringLiteral("tray popUpContextMenu")} << QStringList();
        QTest::newRow("open") << "menuItemClick"
                              << "open" << showFocus << QStringList();
        QTest::newRow("assistant") << "menuItemClick"
                                   << "assistant" << showFocus << QStringList{"/assistant"};
        QTest::newRow("notifications") << "menuItemClick"
                                       << "notifications" << showFocus << QStringList{"/notifications"};
        QTest::newRow("connect") << "menuItemClick"
                                 << "connect" << showFocus << QStringList{"/connect"};
        // The order is part of the check: close prevention goes off first, then the tray icon is
        // removed, then the window is destroyed.
        QTest::newRow("quit") << "menuItemClick"
                              << "quit"
                              << QStringList{QStringLiteral("window setPreventClose {\"value\":false}"), QStringLiteral("tray destroy"),
                                             QStringLiteral("window destroy")}
                              << QStringList();
        QTest::newRow("other events") << "mouseUp"
                                      << "" << QStringList() << QStringList();
    }
    void trayClicksShowTheWindowAndOpenPages()
    {
        QFETCH(QString, event);
        QFETCH(QString, key);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, opens);
        makeBridge();
        shell.log.clear();
        qmtest::wait(shell.trayEvent(event, key));
        QTRY_COMPARE(shell.log, calls);
        // The first comparison passes as soon as the log matches, at once for a row that expects
        // no calls. Looking again after 50 ms catches an extra call that comes late.
        qmtest::expectNothingFor(50);
        QCOMPARE(shell.log, calls);
        QCOMPARE(opened, opens);
    }

    void closeRequestHidesWhileTheTrayIconExists()
    {
        makeBridge();
        shell.log.clear();
        qmtest::wait(shell.windowEvent(QStringLiteral("close")));
        QTRY_COMPARE(shell.log, (QStringList{QStringLiteral("window isPreventClose"), QStringLiteral("window hide")}));
        QVERIFY(!shell.visible);
        // The left click brings it back where it was: no page is opened.
        qmtest::wait(shell.trayEvent(QStringLiteral("mouseDown")));
        QTRY_VERIFY(shell.visible);
        QCOMPARE(opened, QStringList());
    }

    void withoutATrayACloseRequestEndsTheProgram()
    {
        // Has to be set before makeBridge(), since the bridge sets up its tray there.
        shell.trayAvailable = false;
        makeBridge();
        QTRY_COMPARE(shell.preventClose, false);
        QTRY_VERIFY(messages().contains(QStringLiteral("[desktop] tray unavailable: unavailable: the desktop offers no tray")));
        QCOMPARE(shell.log.filter(QStringLiteral("setContextMenu")), QStringList());
        // Close prevention off: the plugin lets the close through; were it still asked, the
        // bridge would not hide a window nothing could bring back.
        shell.preventClose = true;
        shell.log.clear();
        qmtest::wait(shell.windowEvent(QStringLiteral("close")));
        QTRY_COMPARE(shell.log, QStringList{QStringLiteral("window isPreventClose")});
        // The hide would follow the isPreventClose question, so the window is checked only after
        // giving it time to happen.
        qmtest::expectNothingFor(50);
        QVERIFY(shell.visible);

        // The poll goes on without a menu.
        fx.server->script(reply(4, {}));
        poll();
        QCOMPARE(bridge->unreadCount(), 4);
    }

    void firstPollOnlyRecordsTheWatermark()
    {
        makeBridge();
        QVERIFY(bridge->notificationsReady());
        fx.server->script(reply(0, {}));
        poll();
        QCOMPARE(watermark(), std::nullopt); // no items: nothing recorded

        // The newest item, b, is already read and sits in the middle, so the watermark must be the
        // latest time over all items, whatever their place or read state.
        fx.server->script(reply(
            2, {notif("a", "2026-03-01T10:00:00Z"), notif("b", "2026-03-04T08:00:00Z", "info", true), notif("c", "2026-03-02T10:00:00Z")}));
        poll();
        QCOMPARE(bridge->unreadCount(), 2);
        QCOMPARE(watermark(), std::optional<QString>(QStringLiteral("2026-03-04T08:00:00Z")));
        qmtest::expectNothingFor(100);
        QCOMPARE(toasts().size(), 0);

        // From now on newer unread items are toasted.
        fx.server->script(reply(3, {notif("d", "2026-03-05T00:00:00Z"), notif("a", "2026-03-01T10:00:00Z")}));
        poll();
        // Item a is still unread but older than the watermark of 4 March, so only d is shown.
        QCOMPARE(summaries(), QStringList{"Title d"});
    }

    void mostSevereFirstAtMostThree()
    {
        makeBridge();
        qmtest::wait(qm::Prefs::set(kWatermark, QStringLiteral("2026-01-01T00:00:00Z")));
        // Cells that read the list and the counters, so their reload shows in the log.
        auto s1 = qm::providers::appContainer->listen(
            qm::providers::notificationsProvider, [](auto) {}, true);
        auto s2 = qm::providers::appContainer->listen(
            qm::providers::meProvider, [](auto) {}, true);
        // Both first loads must be in before the poll; then a count of 2 further down means
        // exactly one reload.
        QTRY_VERIFY(fx.requests("notifications?limit=100").size() == 1 && fx.requests("me").size() == 1);

        fx.server->script(reply(5,
                                {notif("1", "2026-03-01T05:00:00Z", "info"), notif("2", "2026-03-01T04:00:00Z", "warning"),
                                 notif("3", "2026-03-01T03:00:00Z", "critical"), notif("4", "2026-03-01T02:00:00Z", "warning"),
                                 notif("5", "2026-03-01T01:00:00Z", "critical")}));
        poll();
        // Severity first, then newest: critical 3 (03:00) and 5 (01:00), then warning 2 (04:00).
        // Warning 4 (02:00) is the fourth and is dropped, as is info 1, though it is the newest of
        // all.
        QCOMPARE(summaries(), (QStringList{"Title 3", "Title 5", "Title 2"}));
        const RecordedToast first = toasts().first();
        QCOMPARE(first.body, QStringLiteral("Body 3"));
        QCOMPARE(first.appName, QStringLiteral("Quillmor"));
        QCOMPARE(first.hints.value("desktop-entry").toString(), QStringLiteral("Tovrane.Quillmor"));
        // Taken from item 1, which got no toast. Items left out by the limit of three thus fall at
        // or below the watermark and do not come up in a later poll.
        QCOMPARE(watermark(), std::optional<QString>(QStringLiteral("2026-03-01T05:00:00Z")));
        QTRY_COMPARE(fx.requests("notifications?limit=100").size(), 2);
        QTRY_COMPARE(fx.requests("me").size(), 2);

        // A click opens the toast's page over a shown window.
        shell.log.clear();
        // The second toast is item 5, hence the page /sites/5 below.
        daemon.click(toasts().at(1).id);
        QTRY_COMPARE(opened, QStringList{"/sites/5"});
        QCOMPARE(shell.log, (QStringList{QStringLiteral("window show"), QStringLiteral("window focus")}));
    }

    void readOrNotNewerGivesNoToast()
    {
        makeBridge();
        const QString w = QStringLiteral("2026-02-01T00:00:00Z");
        qmtest::wait(qm::Prefs::set(kWatermark, w));
        auto s1 = qm::providers::appContainer->listen(
            qm::providers::notificationsProvider, [](auto) {}, true);
        QTRY_COMPARE(fx.requests("notifications?limit=100").size(), 1);
        // Each item fails one condition: x is newer but read, y has exactly the watermark's time,
        // z is older. All are critical, so severity does not override either rule.
        fx.server->script(reply(1,
                                {notif("x", "2026-02-03T00:00:00Z", "critical", true), notif("y", w, "critical"),
                                 notif("z", "2026-01-05T00:00:00Z", "critical")}));
        poll();
        qmtest::expectNothingFor(100);
        QCOMPARE(toasts().size(), 0);
        // The read item x still moves the watermark forward, though it gives no toast.
        QCOMPARE(watermark(), std::optional<QString>(QStringLiteral("2026-02-03T00:00:00Z")));
        QCOMPARE(fx.requests("notifications?limit=100").size(), 1); // nothing fresh: no reload
    }

    void toastWithoutLinkOpensTheNotifications()
    {
        makeBridge();
        qmtest::wait(qm::Prefs::set(kWatermark, QStringLiteral("2026-01-01T00:00:00Z")));
        // The keys are removed altogether, not set to null or to an empty string.
        QJsonObject bare = notif("n", "2026-03-01T00:00:00Z");
        bare.remove("href");
        bare.remove("body");
        fx.server->script(reply(1, {bare}));
        poll();
        QCOMPARE(toasts().size(), 1);
        QCOMPARE(toasts().first().body, QString());
        daemon.click(toasts().first().id);
        QTRY_COMPARE(opened, QStringList{"/notifications"});
    }

    void signedOutOrLoadingSendsNothing()
    {
        makeBridge();
        fx.server->script(reply(3, {}));
        poll();
        QCOMPARE(bridge->unreadCount(), 3);

        qm::AuthStore::instance().setStatus(qm::AuthStatus::loading);
        fx.server->clearLog();
        poll();
        qm::AuthStore::instance().clear();
        poll();
        QCOMPARE(pollRequests(), 0);
        // The last known count stays, even after the store has been cleared.
        QCOMPARE(bridge->unreadCount(), 3);
    }

    void failedRequestChangesNothing()
    {
        makeBridge();
        qmtest::wait(qm::Prefs::set(kWatermark, QStringLiteral("2026-01-01T00:00:00Z")));
        // An empty list leaves the watermark alone, so the value compared at the end is still the
        // one set above.
        fx.server->script(reply(2, {}));
        poll();
        fx.server->script(Script::answer(kPoll, 500));
        poll();
        QCOMPARE(bridge->unreadCount(), 2);
        QCOMPARE(watermark(), std::optional<QString>(QStringLiteral("2026-01-01T00:00:00Z")));
    }

    void pollsOnItsTimersUntilTheViewGoes()
    {
        // Set before the bridge is made, so that its timers use the short times.
        DesktopBridge::setPollTimesForTesting(100ms, 300ms);
        makeBridge();
        QTRY_COMPARE_WITH_TIMEOUT(pollRequests(), 1, 1000);
        QTRY_COMPARE_WITH_TIMEOUT(pollRequests(), 3, 2000);
        bridge.reset();
        const int seen = pollRequests();
        // More than twice the longer of the two times, so a timer that outlived the bridge would
        // have sent another request by then.
        qmtest::expectNothingFor(700);
        QCOMPARE(pollRequests(), seen);
        // The times are static and would otherwise make the bridges of later tests poll on their
        // own.
        DesktopBridge::setPollTimesForTesting(1h, 1h);
    }
};

QM_TEST_MAIN(DesktopBridgeTest)
#include "desktop_bridge_test.moc"
