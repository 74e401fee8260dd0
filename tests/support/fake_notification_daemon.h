/*
 * Answers the desktop notification interface on the session bus, so a test can see what a client
 * sent and reply as the desktop would. A client's call reaches Notify, which appends a record to
 * toasts and returns its id. The test passes that id to click or close, which send the matching
 * signal back. start must succeed first, as it puts the object and the name on the bus.
 */
#pragma once
// A notification service of our own on the test's private session bus: it records every
// Notify call and can "click" a toast the way a desktop would.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

struct RecordedToast {
    QString appName;
    uint replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;
    uint id = 0;
};

class FakeNotificationDaemon : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // On a connection of its own, so the client's calls really cross the bus.
    FakeNotificationDaemon() : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-notification-daemon")))
    {
    }
    ~FakeNotificationDaemon() override { stop(); }

    bool start()
    {
        // The object is registered before the name, so whoever sees the name appear can already
        // call it. The chain stops at the first failure, such as the name being owned by another
        // process.
        return m_bus.isConnected()
            && m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
            && m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    void stop()
    {
        if (!m_bus.isConnected())
            return;
        m_bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }

    QList<RecordedToast> toasts;

    // What a click on the toast's body sends.
    void click(uint id, const QString &action = QStringLiteral("default"))
    {
        auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                 QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
        signal << id << action;
        m_bus.send(signal);
    }
    void close(uint id)
    {
        auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                 QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("NotificationClosed"));
        // The cast keeps both arguments unsigned (signature uu); a plain 2 would travel as a
        // signed int.
        signal << id << uint(2);
        m_bus.send(signal);
    }

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        // New ids count from 1, since a replacesId of 0 means none. Two new toasts get 1 and 2;
        // replacing 1 returns 1 again, adds a third record and leaves 3 as the next new id.
        const uint id = replacesId ? replacesId : ++m_last;
        toasts.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, id});
        return id;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("actions")}; }
    void CloseNotification(uint) {}
    // Qt sends the return value first and the reference parameters after it: fake, tests, 1, 1.2.
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = QStringLiteral("tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }

private:
    QDBusConnection m_bus;
    uint m_last = 0;
};
