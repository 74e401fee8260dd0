/*
 * Drives the secure storage plugin through its method channel and checks what the calls reply. The
 * engine member stands before the channel, which takes its messenger from it, and the plugin is
 * registered once before the tests. One test writes, overwrites and deletes a single key; the
 * other expects reads and writes to fail. They need opposite surroundings, a working keyring or no
 * session bus, so a single run suits only one of them.
 */
#include "test_main.h"
#include "channel_error_code.h"
#include "task_wait.h"
#include <engine/channel_error.h>
#include <engine/engine.h>
#include <engine/method_channel.h>
#include <QTest>
#include <secure_storage_plugin.h>

using engine::MethodChannel;

// Runs against the real Secret Service (see with-keyring.sh) or, for "unavailable",
// with no session bus at all.
class SecureStorageTest : public QObject {
    Q_OBJECT
    engine::Engine m_engine{engine::EngineProject{}};
    MethodChannel m_storage{QStringLiteral("quillmor/secure_storage"), m_engine.messenger()};

private Q_SLOTS:
    void initTestCase() { RegisterSecureStoragePlugin(m_engine.registrarForPlugin(QStringLiteral("SecureStoragePlugin"))); }

    void roundTrip()
    {
        const QVariantMap key{{"key", "qm.auth"}};
        // Clears what an earlier run may have left under this key; otherwise the first read could
        // return an old value.
        qmtest::wait(m_storage.invoke("delete", key));
        QCOMPARE(qmtest::wait(m_storage.invoke("read", key)), QVariant());
        QCOMPARE(qmtest::wait(m_storage.invoke("containsKey", key)), QVariant(false));

        // Quotes, braces and non-ASCII letters would show a wrong encoding on the way.
        const QString session = QString::fromUtf8(R"({"accessToken":"a","user":{"name":"Çağla"}})");
        qmtest::wait(m_storage.invoke("write", QVariantMap{{"key", "qm.auth"}, {"value", session}}));
        QCOMPARE(qmtest::wait(m_storage.invoke("read", key)).toString(), session);
        QCOMPARE(qmtest::wait(m_storage.invoke("containsKey", key)), QVariant(true));

        qmtest::wait(m_storage.invoke("write", QVariantMap{{"key", "qm.auth"}, {"value", "second"}}));
        QCOMPARE(qmtest::wait(m_storage.invoke("read", key)).toString(), QStringLiteral("second"));

        qmtest::wait(m_storage.invoke("delete", key));
        QCOMPARE(qmtest::wait(m_storage.invoke("read", key)), QVariant());
        // Deleting what is not there is no failure.
        QCOMPARE(qmtest::channelErrorCode(qmtest::failureOf(m_storage.invoke("delete", key))), QStringLiteral("no failure"));
    }

    void unavailable()
    {
        // With a bus address set, the error codes below would prove nothing.
        QVERIFY(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
        const QVariantMap key{{"key", "qm.auth"}};
        QCOMPARE(qmtest::channelErrorCode(qmtest::failureOf(m_storage.invoke("read", key))), QStringLiteral("unavailable"));
        QCOMPARE(qmtest::channelErrorCode(qmtest::failureOf(m_storage.invoke("write", QVariantMap{{"key", "qm.auth"}, {"value", "x"}}))),
                 QStringLiteral("unavailable"));
    }
};

QM_TEST_MAIN(SecureStorageTest)
#include "secure_storage_test.moc"
