/*
 * Runs qm::main::main() against two fake platform channels, one for the window and one for secure
 * storage, and checks the order of the calls, the window options and the outcome. The fakes are
 * free coroutines that write to one Calls record through a global pointer. The storage fake can be
 * held at a Gate, which lets the test look at the app while the session restore is pending. The
 * two tests depend on their order, as the successful start leaves the container initialised.
 */
#include "test_main.h"
#include "core/app_version.h"
#include "core/auth/store.h"
#include "core/engine_context.h"
#include "core/state/app_container.h"
#include "main_startup.h"
#include "task_wait.h"
#include <engine/channel_error.h>
#include <engine/engine.h>
#include <engine/messenger.h>
#include <engine/view.h>
#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QTest>

using engine::Side;

namespace {

// Shared by the fakes, which record their calls and read the two switches, and by the tests, which
// set the switches and read the record.
struct Calls {
    QStringList log;
    QVariantMap windowOptions;
    bool failShow = false;
    bool releaseStorage = false;
    QString statusAtRootView;
};
// The handlers are plain functions without access to the test object, so initTestCase() points
// this at its member before it registers them.
Calls *g_calls = nullptr;

class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};
Gate *g_gate = nullptr;

QCoro::Task<QVariant> fakeWindow(QString method, QVariant args)
{
    g_calls->log << QStringLiteral("window.") + method;
    if (method == QLatin1String("waitUntilReadyToShow"))
        g_calls->windowOptions = args.toMap();
    // The value is added to the log entry so that the order check also proves that closing is
    // prevented: "window.setPreventClose=true".
    if (method == QLatin1String("setPreventClose"))
        g_calls->log.last() += QStringLiteral("=") + args.toMap().value("value").toString();
    // The call is logged before it fails. The exception leaves through the returned task and
    // reaches whoever awaits the reply.
    if (method == QLatin1String("show") && g_calls->failShow)
        throw engine::ChannelError(QStringLiteral("no_window"), QStringLiteral("gone"));
    co_return QVariant();
}

// The request is logged before the wait, so a test can see that the restore has begun while it is
// still held here.
QCoro::Task<QVariant> fakeStorage(QString method, QVariant args)
{
    g_calls->log << QStringLiteral("storage.") + method + QStringLiteral(":") + args.toMap().value("key").toString();
    // The session restore waits here; the test looks at the app in between.
    if (!g_calls->releaseStorage)
        co_await qCoro(g_gate, &Gate::opened);
    co_return QVariant(); // no stored session
}

QString statusName()
{
    switch (qm::AuthStore::instance().value().status) {
    case qm::AuthStatus::loading: return QStringLiteral("loading");
    case qm::AuthStatus::signedOut: return QStringLiteral("signedOut");
    case qm::AuthStatus::locked: return QStringLiteral("locked");
    case qm::AuthStatus::signedIn: return QStringLiteral("signedIn");
    }
    return {};
}

// The module's start-up against fake platform channels: the order of its steps, and what
// a failure in them does.
class StartupTest : public QObject {
    Q_OBJECT
    engine::Engine m_engine{engine::EngineProject{}};
    Calls m_calls;
    Gate m_gate;

private Q_SLOTS:
    void initTestCase()
    {
        g_calls = &m_calls;
        g_gate = &m_gate;
        QCoreApplication::setApplicationVersion(QStringLiteral("1.3.2"));
        qm::EngineContext::set(&m_engine);
        m_engine.messenger()->setHandler(QStringLiteral("quillmor/window"), Side::Platform, &fakeWindow);
        m_engine.messenger()->setHandler(QStringLiteral("quillmor/secure_storage"), Side::Platform, &fakeStorage);
    }

    // Runs first: the container must not exist yet.
    void failureBeforeTheRootViewEndsTheProcess()
    {
        m_calls.failShow = true;
        int exitCode = -1;
        // The handler receives the exit code in place of a real exit, so the test can go on. The
        // -1 above means that it was not called.
        qm::main::setStartupFailureHandler([&](int code) { exitCode = code; });
        // The expected warning must be announced before main() runs. Its "gone" is the message of
        // the error thrown by fakeWindow(), so the pattern also shows that the cause is reported.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(R"(^\[app\] start-up failed: .*gone)"));
        qmtest::wait(qm::main::main());
        QCOMPARE(exitCode, 1);
        QVERIFY(!qm::providers::appContainer.isInitialised());
        QVERIFY(m_engine.view()->findChildren<QWidget *>().isEmpty());
        // Clears the failure switch and empties the log, so that the next test can count its calls
        // from index 0. The object stays the same, and g_calls remains valid.
        m_calls = Calls{};
    }

    void stepsRunInOrder()
    {
        int exitCode = -1;
        qm::main::setStartupFailureHandler([&](int code) { exitCode = code; });
        qmtest::wait(qm::main::main());
        QCOMPARE(exitCode, -1);

        // The window first, then (after preferences, translations, version and container)
        // the session restore, which is still running when the root view is there.
        QCOMPARE(m_calls.log.mid(0, 5),
                 (QStringList{"window.ensureInitialized", "window.waitUntilReadyToShow", "window.show", "window.focus",
                              "window.setPreventClose=true"}));
        QCOMPARE(m_calls.windowOptions.value("width").toInt(), 1360);
        QCOMPARE(m_calls.windowOptions.value("height").toInt(), 860);
        QCOMPARE(m_calls.windowOptions.value("minWidth").toInt(), 980);
        QCOMPARE(m_calls.windowOptions.value("minHeight").toInt(), 640);
        QCOMPARE(m_calls.windowOptions.value("title").toString(), QStringLiteral("Quillmor"));
        QVERIFY(m_calls.windowOptions.value("center").toBool());
        // The sixth call. value() gives an empty string when the log is shorter, so a missing call
        // fails the comparison instead of reading past the end.
        QCOMPARE(m_calls.log.value(5), QStringLiteral("storage.read:qm.auth"));
        QCOMPARE(qm::main::appVersion(), QStringLiteral("1.3.2"));
        QVERIFY(qm::providers::appContainer.isInitialised());
        QVERIFY(m_engine.view()->findChild<QWidget *>(QStringLiteral("QuillmorApp")));
        // main() has returned although the storage reply is still outstanding, so the start-up
        // does not wait for the session.
        QCOMPARE(statusName(), QStringLiteral("loading"));

        // The flag is set before the signal: a later storage call would otherwise wait for a
        // signal that has already gone by.
        m_calls.releaseStorage = true;
        Q_EMIT m_gate.opened();
        // The restore goes on through the event loop, so the status is polled. The empty reply
        // means no stored session, hence signedOut.
        QTRY_COMPARE(statusName(), QStringLiteral("signedOut"));
    }
};

} // namespace

QM_TEST_MAIN(StartupTest)
#include "startup_test.moc"
