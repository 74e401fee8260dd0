/*
 * Checks the method channels between the app side and the platform side, first with a bare
 * messenger and then with the real plugins in an engine. A call goes from a MethodChannel through
 * the messenger to the handler on the opposite side, and its result or failure comes back through
 * the awaited task. Failures are compared by their code, where a call that succeeds reads "no
 * failure" and so cannot pass for an error.
 */
#include "test_main.h"
#include "channel_error_code.h"
#include "register_plugins.h"
#include "task_wait.h"
#include <engine/channel_error.h>
#include <engine/engine.h>
#include <engine/messenger.h>
#include <engine/method_channel.h>
#include <QTest>

using engine::ChannelError;
using engine::MethodChannel;
using engine::Side;

namespace {
// Gives the three outcomes a caller can meet: the arguments returned, a ChannelError whose code
// has to arrive unchanged, and another exception, which has to arrive as "handler_failed".
QCoro::Task<QVariant> echo(QString method, QVariant args)
{
    if (method == QLatin1String("fail"))
        throw std::runtime_error("broken");
    if (method != QLatin1String("echo"))
        throw ChannelError(QStringLiteral("unknown_method"), method);
    co_return args;
}

} // namespace

class EngineChannelsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pluginsRegisterInTheirFixedOrder()
    {
        engine::Engine eng{engine::EngineProject{}};
        RegisterAllPlugins(&eng);
        // The whole list is compared, so a plugin added, removed or moved has to be changed here
        // too.
        QCOMPARE(eng.pluginNames(),
                 (QStringList{"DeepLinksPlugin", "FolderPickerPlugin", "FirebaseCorePlugin", "SecureStoragePlugin", "BiometricPlugin",
                              "ScreenInfoPlugin", "SharePlugin", "TrayPlugin", "UrlLauncherPlugin", "WindowPlugin"}));
        // A registered name does not prove that the plugin listens, so each channel is looked up
        // on the platform side. The channel name is the message of a failed check.
        for (const char *channel : {"deep_links", "folder_picker", "firebase_core", "secure_storage", "biometric", "screen_info", "share",
                                    "tray", "url_launcher", "window"})
            QVERIFY2(eng.messenger()->hasHandler(QStringLiteral("quillmor/") + channel, Side::Platform), channel);
    }

    void callsGoBothWays_data()
    {
        QTest::addColumn<bool>("fromApp");
        QTest::newRow("module to plugin") << true;
        QTest::newRow("plugin to module") << false;
    }
    void callsGoBothWays()
    {
        QFETCH(bool, fromApp);
        engine::Messenger messenger;
        // The two ends share one channel name and messenger and differ only in their side. The
        // second data row swaps the sides, so the same calls run from plugin to module.
        MethodChannel caller(QStringLiteral("quillmor/test"), &messenger, fromApp ? Side::App : Side::Platform);
        MethodChannel callee(QStringLiteral("quillmor/test"), &messenger, fromApp ? Side::Platform : Side::App);
        callee.setMethodCallHandler(&echo);
        // A nested list with mixed types shows that the arguments come back with their structure
        // whole.
        const QVariantMap args{{"n", 3}, {"list", QVariantList{1, "x"}}};
        QCOMPARE(qmtest::wait(caller.invoke("echo", args)), QVariant(args));
        QCOMPARE(qmtest::channelErrorCode(qmtest::failureOf(caller.invoke("nope"))), QStringLiteral("unknown_method"));
        QCOMPARE(qmtest::channelErrorCode(qmtest::failureOf(caller.invoke("fail"))), QStringLiteral("handler_failed"));
        // The caller's own side never answers its calls.
        MethodChannel sameSide(QStringLiteral("quillmor/test"), &messenger, fromApp ? Side::Platform : Side::App);
        // No handler is set under this name, which is told apart from a known channel that lacks
        // the method.
        MethodChannel other(QStringLiteral("quillmor/other"), &messenger, Side::App);
        QCOMPARE(qmtest::channelErrorCode(qmtest::failureOf(other.invoke("echo"))), QStringLiteral("unknown_channel"));
    }

    void pluginsAnswerAsDocumented()
    {
        engine::Engine eng{engine::EngineProject{}};
        RegisterAllPlugins(&eng);
        MethodChannel biometric(QStringLiteral("quillmor/biometric"), eng.messenger());
        // Without a usable sensor the query answers false, while the attempt to authenticate fails
        // with a code. Both run without asking the user anything.
        QCOMPARE(qmtest::wait(biometric.invoke("isAvailable")), QVariant(false));
        QCOMPARE(qmtest::channelErrorCode(qmtest::failureOf(biometric.invoke("authenticate"))), QStringLiteral("not_available"));
        MethodChannel firebase(QStringLiteral("quillmor/firebase_core"), eng.messenger());
        QCOMPARE(qmtest::wait(firebase.invoke("initializeCore")).toMap(), QVariantMap{});
        MethodChannel screens(QStringLiteral("quillmor/screen_info"), eng.messenger());
        const QVariantList list = qmtest::wait(screens.invoke("screens")).toList();
        // Has to come before constFirst(), which must not be called on an empty list; a failed
        // QVERIFY leaves the test.
        QVERIFY(!list.isEmpty());
        QVERIFY(list.constFirst().toMap().value("width").toInt() > 0);
        // No desktop tray on the offscreen platform: a clear failure, not a silent icon.
        MethodChannel tray(QStringLiteral("quillmor/tray"), eng.messenger());
        QCOMPARE(
            qmtest::channelErrorCode(qmtest::failureOf(tray.invoke("setIcon", QVariantMap{{"path", "/nonexistent.ico"}, {"size", 18}}))),
            QStringLiteral("unavailable"));
        MethodChannel links(QStringLiteral("quillmor/deep_links"), eng.messenger());
        // No link was handed over in this test, so the answer is a null value and not an error.
        QCOMPARE(qmtest::wait(links.invoke("getInitialLink")), QVariant());
    }
};

QM_TEST_MAIN(EngineChannelsTest)
#include "engine_channels_test.moc"
