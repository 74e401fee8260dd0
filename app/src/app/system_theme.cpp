/*
 * Follows the desktop's light or dark preference over the session bus. One function subscribes to
 * the portal's change signal and also asks once for the current value; both answers are unpacked
 * by the same helper, which passes the host a plain dark or light. The receiver is a child of the
 * host and parent of the pending call, so both go when the host goes.
 */
#include "app/system_theme.h"
#include "core/theme.h"
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>

namespace qm {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// 1 dark, 2 light, 0 or anything else: no preference.
void apply(ThemeHost *host, QVariant value)
{
    // The value can arrive wrapped in further variants, so layers are peeled until a plain value
    // is left.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    if (ok && (scheme == 1 || scheme == 2))
        host->setSystemDark(scheme == 1);
}

// The portal's change signal, delivered to a slot of this small receiver.
class SchemeReceiver : public QObject {
    Q_OBJECT
public:
    explicit SchemeReceiver(ThemeHost *host) : QObject(host), m_host(host) {}

public Q_SLOTS:
    void settingChanged(const QString &ns, const QString &key, const QDBusVariant &value)
    {
        // The signal is sent for other settings too, so both namespace and key must match.
        if (m_host && ns == kNamespace && key == kKey)
            apply(m_host, value.variant());
    }

private:
    QPointer<ThemeHost> m_host;
};

} // namespace

void followSystemTheme(ThemeHost *host)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!host || !bus.isConnected())
        return;
    auto *receiver = new SchemeReceiver(host);
    // Subscribed before the value is read, so a change made while the read is under way is not
    // missed.
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), receiver,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << kNamespace << kKey;
    // Asynchronous, so start-up does not wait for the portal; after 2000 ms without an answer the
    // reply counts as an error and the host is told nothing.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), receiver);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, receiver, [host = QPointer<ThemeHost>(host)](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<QDBusVariant> reply = *w;
        if (host && !reply.isError())
            apply(host, reply.value().variant());
        w->deleteLater();
    });
}

} // namespace qm

#include "system_theme.moc"
