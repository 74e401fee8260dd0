#pragma once
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

namespace qm::desktop {

// Who the toasts come from. The activator GUID only means something to Windows; here the
// desktop entry named by the user model identifier ties the toasts to the installed app.
struct ToastIdentity {
    QString appName;
    QString appUserModelId;
    QString activatorGuid;
    QString iconPath; // "" for none
};

// Desktop toasts through the freedesktop notification service on the session bus
// (org.freedesktop.Notifications). One instance for the process.
class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    static DesktopNotifications &instance();

    // Asks the service who it is, so that a missing bus or service fails here rather than
    // at the first toast. Clicks on our toasts call onClick with their payload.
    QCoro::Task<> initialize(ToastIdentity identity, std::function<void(QString payload)> onClick);
    bool isInitialized() const { return m_ready; }

    // Shows a toast; a toast shown again with the same id while the first is still up
    // replaces it.
    QCoro::Task<> show(int id, QString title, QString body, QString payload);

    // A number for a text that stays the same from run to run (FNV-1a over UTF-8, 31 bits).
    static int stableId(const QString &text);

    // Tests: forget the identity, the callback and the toasts on screen.
    void resetForTesting();

private Q_SLOTS:
    void onActionInvoked(uint serverId, const QString &action);
    void onClosed(uint serverId, uint reason);

private:
    DesktopNotifications() = default;
    void connectSignals();

    ToastIdentity m_identity;
    std::function<void(QString)> m_onClick;
    bool m_ready = false;
    bool m_connected = false;
    QHash<uint, QString> m_payloads; // server id → payload
    QHash<int, uint> m_serverIds;    // our id → server id, while the toast is up
};

} // namespace qm::desktop
