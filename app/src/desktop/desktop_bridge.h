#pragma once
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

namespace qm::desktop_bridge {

// Size, limits, title, centring, show and focus, and close prevention on: from here on
// the window's close button only asks the module what to do.
QCoro::Task<> initDesktopWindow();

} // namespace qm::desktop_bridge

namespace qm {

// Stands around every page: shows its child unchanged and binds the app to the desktop —
// the tray icon with its menu, hiding the window on close, opening pages for the tray,
// and the notification poll with its desktop toasts.
class DesktopBridge : public QWidget {
    Q_OBJECT
public:
    // onOpen takes a location or link to open (the root view's `_open`).
    DesktopBridge(QWidget *child, std::function<void(QString)> onOpen, QWidget *parent = nullptr);
    ~DesktopBridge() override;

    QWidget *child() const { return m_child; }
    // Shows and focuses the window, then opens `location` (a path or a link), as the tray's
    // entries do: for a link handed to the running program.
    void showAt(const QString &location);
    int unreadCount() const { return m_unread; }
    bool notificationsReady() const { return m_notificationsReady; }

    // Tests: the delay of the first poll and the period of the others (zero restores 5 s and 60 s).
    static void setPollTimesForTesting(std::chrono::milliseconds first, std::chrono::milliseconds period);
    // Tests: one poll now, as the timers start it.
    QCoro::Task<> pollNow() { return _check(); }

protected:
    void changeEvent(QEvent *event) override;

private:
    friend struct DesktopBridgeEvents;

    QCoro::Task<> _show(std::optional<QString> location = std::nullopt);
    QCoro::Task<> _initTray();
    QCoro::Task<> _menu();
    QCoro::Task<> _initNotifications();
    QCoro::Task<> _check();
    QCoro::Task<> onTrayEvent(QString event, QString key);
    QCoro::Task<> onClose();
    QCoro::Task<> quit();
    void startPolling();

    QWidget *m_child = nullptr;
    std::function<void(QString)> m_onOpen;
    QTimer m_pollTimer;
    int m_unread = 0;
    bool m_notificationsReady = false;
};

} // namespace qm
