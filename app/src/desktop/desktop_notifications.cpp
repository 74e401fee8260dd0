/*
 * Shows desktop toasts by calling the freedesktop notification service over D-Bus and routes
 * clicks back to the application. initialize has to succeed before show: it probes the service,
 * stores the identity and callback, and subscribes to the service's signals. show sends the toast
 * and records the id the server returns, linked both to the payload and to the caller's id. A
 * click signal uses that server id to find the payload for the callback, and a close signal drops
 * both records.
 */
#include "desktop/desktop_notifications.h"
#include <QCoro/QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <stdexcept>

namespace qm::desktop {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// By the freedesktop specification this key stands for a click on the toast itself, not on a
// separate button.
const QString kDefaultAction = QStringLiteral("default");

QDBusConnection bus() { return QDBusConnection::sessionBus(); }

// Sends the call and waits for its reply without blocking the event loop.
QCoro::Task<QDBusMessage> call(QDBusMessage message)
{
    QDBusConnection connection = bus();
    if (!connection.isConnected())
        throw std::runtime_error("no session bus");
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(connection.asyncCall(message));
    if (!watcher->isFinished())
        co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
    const QDBusMessage reply = watcher->reply();
    // D-Bus errors become exceptions here, so initialize and show need no check of the reply type.
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw std::runtime_error((reply.errorName() + QStringLiteral(": ") + reply.errorMessage()).toStdString());
    co_return reply;
}

QDBusMessage method(const QString &name) { return QDBusMessage::createMethodCall(kService, kPath, kInterface, name); }

} // namespace

DesktopNotifications &DesktopNotifications::instance()
{
    // Allocated once and not deleted, so no destructor runs during static destruction at exit.
    static auto *n = new DesktopNotifications;
    return *n;
}

QCoro::Task<> DesktopNotifications::initialize(ToastIdentity identity, std::function<void(QString)> onClick)
{
    QPointer<DesktopNotifications> self(this);
    co_await call(method(QStringLiteral("GetServerInformation")));
    if (!self)
        co_return;
    m_identity = std::move(identity);
    m_onClick = std::move(onClick);
    connectSignals();
    // Set last: if the probe throws, show keeps refusing.
    m_ready = true;
}

void DesktopNotifications::connectSignals()
{
    // Connecting twice would deliver each click twice. resetForTesting leaves this flag set
    // because the connections survive it.
    if (m_connected)
        return;
    QDBusConnection connection = bus();
    m_connected =
        connection.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)))
        && connection.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

QCoro::Task<> DesktopNotifications::show(int id, QString title, QString body, QString payload)
{
    if (!m_ready)
        throw std::runtime_error("notifications are not initialised");
    QPointer<DesktopNotifications> self(this);
    QDBusMessage message = method(QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), m_identity.appUserModelId}};
    // A flat list of pairs, each an action key followed by its label.
    const QStringList actions{kDefaultAction, m_identity.appName};
    // The order and integer types are fixed by the Notify signature. A replaced id of 0u asks for
    // a new toast, a known one updates that toast in place, and -1 leaves the expiry to the
    // server.
    message << m_identity.appName << m_serverIds.value(id, 0u) << m_identity.iconPath << title << body << actions << hints << int(-1);
    const QDBusMessage reply = co_await call(message);
    if (!self)
        co_return;
    const QVariantList out = reply.arguments();
    if (out.isEmpty())
        throw std::runtime_error("the notification service gave no id");
    const uint serverId = out.first().toUInt();
    m_payloads.insert(serverId, payload);
    m_serverIds.insert(id, serverId);
}

void DesktopNotifications::onActionInvoked(uint serverId, const QString &action)
{
    // The signal goes to every client of the service; only our own toasts count.
    if (action != kDefaultAction || !m_payloads.contains(serverId) || !m_onClick)
        return;
    m_onClick(m_payloads.value(serverId));
}

void DesktopNotifications::onClosed(uint serverId, uint)
{
    // An id without a payload belongs to another client's toast.
    if (!m_payloads.remove(serverId))
        return;
    // The map leads from our id to the server's, so the reverse lookup has to scan it.
    for (auto it = m_serverIds.begin(); it != m_serverIds.end();) {
        if (it.value() == serverId)
            it = m_serverIds.erase(it);
        else
            ++it;
    }
}

int DesktopNotifications::stableId(const QString &text)
{
    quint32 h = 2166136261u;
    for (const char c : text.toUtf8()) {
        // The cast keeps bytes above 127 from being sign-extended into the upper bits.
        h ^= quint8(c);
        h *= 16777619u;
    }
    // Dropping the top bit keeps the id non-negative: for an empty text, 2166136261 becomes
    // 18652613.
    return int(h & 0x7fffffffu);
}

void DesktopNotifications::resetForTesting()
{
    m_identity = {};
    m_onClick = nullptr;
    m_ready = false;
    m_payloads.clear();
    m_serverIds.clear();
}

} // namespace qm::desktop
