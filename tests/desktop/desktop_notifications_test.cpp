// Toasts through the freedesktop notification service, read back from a daemon of the
// test's own on a private session bus.
#include "test_main.h"
#include "desktop/desktop_notifications.h"
#include "fake_notification_daemon.h"
#include "task_wait.h"
#include <QTest>

using qm::desktop::DesktopNotifications;
using qm::desktop::ToastIdentity;

namespace {
// The tests below expect the first string back as the toast's appName and the second as its
// desktop-entry hint, so a change here has to be made in those checks too.
ToastIdentity identity()
{
    return {QStringLiteral("Quillmor"), QStringLiteral("Tovrane.Quillmor"), QStringLiteral("9b6f2a3e-5c1d-4e8a-9f27-3d6b8c41a5e2"),
            QString()};
}
} // namespace

// The slots run in the order they are declared and share one daemon, one list of payloads and the
// toast singleton. The first needs a bus without a service, the second starts the daemon and shows
// the toast that the next two click and replace.
class DesktopNotificationsTest : public QObject {
    Q_OBJECT
    FakeNotificationDaemon daemon;
    // Payloads given to the callback from initialize. The list is not cleared between slots, so
    // later size checks still count the first click.
    QStringList clicked;
    DesktopNotifications &toasts = DesktopNotifications::instance();

private Q_SLOTS:
    void withoutAServiceInitialisingFails()
    {
        // Must run before daemon.start(): with nobody to answer on the bus, the failure has to
        // reach the caller from both calls.
        QVERIFY(qmtest::failureOf(toasts.initialize(identity(), [](QString) {})));
        QVERIFY(!toasts.isInitialized());
        QVERIFY(qmtest::failureOf(toasts.show(1, QStringLiteral("t"), QString(), QStringLiteral("/x"))));
    }

    void toastCarriesTheAppIdentityAndTheDefaultAction()
    {
        QVERIFY(daemon.start());
        qmtest::wait(toasts.initialize(identity(), [this](QString payload) { clicked << payload; }));
        QVERIFY(toasts.isInitialized());
        qmtest::wait(toasts.show(DesktopNotifications::stableId(QStringLiteral("ntf_1")), QStringLiteral("Crawl finished"),
                                 QStringLiteral("42 pages"), QStringLiteral("/sites/s1")));
        QCOMPARE(daemon.toasts.size(), 1);
        const RecordedToast &t = daemon.toasts.first();
        QCOMPARE(t.appName, QStringLiteral("Quillmor"));
        QCOMPARE(t.summary, QStringLiteral("Crawl finished"));
        QCOMPARE(t.body, QStringLiteral("42 pages"));
        QCOMPARE(t.appIcon, QString());
        QCOMPARE(t.replacesId, 0u);
        QCOMPARE(t.actions.value(0), QStringLiteral("default"));
        QCOMPARE(t.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("Tovrane.Quillmor"));
    }

    void clickingOurToastGivesItsPayload()
    {
        daemon.click(daemon.toasts.first().id);
        // The click comes back over the bus through the event loop, so the comparison is retried
        // until it holds or times out.
        QTRY_COMPARE(clicked, QStringList{QStringLiteral("/sites/s1")});
        // Another action, or another program's toast, is not ours to open.
        daemon.click(daemon.toasts.first().id, QStringLiteral("dismiss"));
        daemon.click(9999);
        // Gives a wrong payload time to arrive; a check made at once would pass before a late
        // signal came in.
        qmtest::expectNothingFor(200);
        QCOMPARE(clicked.size(), 1);
    }

    void sameIdReplacesTheToastWhileItIsUp()
    {
        // The same text gives the same id as the first toast, which is what links the two.
        const int id = DesktopNotifications::stableId(QStringLiteral("ntf_1"));
        qmtest::wait(toasts.show(id, QStringLiteral("Again"), QString(), QStringLiteral("/notifications")));
        QCOMPARE(daemon.toasts.last().replacesId, daemon.toasts.first().id);
        // Closing ends the link: a click on the old toast gives no payload, and the next show
        // sends 0, a new toast, instead of the old daemon id.
        daemon.close(daemon.toasts.first().id);
        daemon.click(daemon.toasts.first().id);
        qmtest::expectNothingFor(200);
        QCOMPARE(clicked.size(), 1);
        qmtest::wait(toasts.show(id, QStringLiteral("Third"), QString(), QStringLiteral("/notifications")));
        QCOMPARE(daemon.toasts.last().replacesId, 0u);
    }

    void stableIdIsTheSameInEveryRun()
    {
        // FNV-1a of the UTF-8 text, kept to 31 bits: fixed numbers, unlike qHash.
        QCOMPARE(DesktopNotifications::stableId(QString()), int(2166136261u & 0x7fffffffu));
        // The mask clears the top bit, so 0xe40c292c becomes 0x640c292c and still fits a positive
        // int.
        QCOMPARE(DesktopNotifications::stableId(QStringLiteral("a")), int(0xe40c292cu & 0x7fffffffu));
        QCOMPARE(DesktopNotifications::stableId(QStringLiteral("ntf_1")), DesktopNotifications::stableId(QStringLiteral("ntf_1")));
        QVERIFY(DesktopNotifications::stableId(QStringLiteral("ntf_1")) != DesktopNotifications::stableId(QStringLiteral("ntf_2")));
        QVERIFY(DesktopNotifications::stableId(QStringLiteral("ğ")) >= 0);
    }
};

QM_TEST_GUILESS_MAIN(DesktopNotificationsTest)
#include "desktop_notifications_test.moc"
