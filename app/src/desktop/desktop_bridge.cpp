/*
 * Runs the desktop side of the program by calling the window and tray plugins over two method
 * channels. Start-up prepares the window and turns close prevention on; each bridge widget then
 * sets up the tray icon and its menu. Tray events come in through one static handler, wait for the
 * next turn of the event loop and go to the newest live bridge, which shows the window, opens a
 * page or quits. A process-wide flag for the tray icon links the parts: a close request hides the
 * window only while that flag is set, so the flag must follow the icon's real state.
 */
#include "desktop/desktop_bridge.h"
#include "core/async.h"
#include "core/engine_context.h"
#include "core/i18n.h"
#include "core/logging.h"
#include "desktop/tray_state.h"
#include "desktop/window_events.h"
#include <engine/method_channel.h>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QVBoxLayout>
#include <QVariantMap>
#include <optional>

namespace qm::desktop_bridge {

using desktop::WindowEvents;

QCoro::Task<> initDesktopWindow()
{
    // Installed before the first await, so the hub is in place by the time close prevention is
    // switched on below.
    WindowEvents::install();
    engine::MethodChannel window(QStringLiteral("quillmor/window"), EngineContext::messenger());
    co_await window.invoke(QStringLiteral("ensureInitialized"));
    // Built outside the co_await expression: g++ 12 rejects a braced temporary with
    // QStringLiteral there ("array used as initializer").
    const QVariantMap options{{QStringLiteral("leaveFullScreen"), true},
                              {QStringLiteral("width"), 1360},
                              {QStringLiteral("height"), 860},
                              {QStringLiteral("center"), true},
                              {QStringLiteral("minWidth"), 980},
                              {QStringLiteral("minHeight"), 640},
                              {QStringLiteral("title"), QStringLiteral("Quillmor")}};
    // Awaited before "show", so size, limits and title are handed over before the window is asked
    // to appear.
    co_await window.invoke(QStringLiteral("waitUntilReadyToShow"), options);
    co_await window.invoke(QStringLiteral("show"));
    co_await window.invoke(QStringLiteral("focus"));
    // Requested last: if an earlier call throws, the coroutine ends without having asked for close
    // prevention.
    const QVariantMap preventClose{{QStringLiteral("value"), true}};
    co_await window.invoke(QStringLiteral("setPreventClose"), preventClose);
}

} // namespace qm::desktop_bridge

namespace qm {

namespace {

// A fresh channel for each call picks up the messenger current at that moment. The temporary lives
// to the end of the full expression, and so across the co_await it is used in.
engine::MethodChannel windowChannel() { return engine::MethodChannel(QStringLiteral("quillmor/window"), EngineContext::messenger()); }
engine::MethodChannel trayChannel() { return engine::MethodChannel(QStringLiteral("quillmor/tray"), EngineContext::messenger()); }

// Live bridges in order of creation, the newest last. The pointers are weak: the list owns
// nothing, and an entry turns null when its bridge is destroyed.
QList<QPointer<DesktopBridge>> &listeners()
{
    static QList<QPointer<DesktopBridge>> list;
    return list;
}

// The key comes back in the "menuItemClick" event, so it must match a string compared in
// onTrayEvent; a key unknown there does nothing.
QVariantMap item(const QString &key, const QString &label)
{
    return {{QStringLiteral("key"), key},
            {QStringLiteral("type"), QStringLiteral("normal")},
            {QStringLiteral("label"), label},
            {QStringLiteral("disabled"), false}};
}

QVariantMap separator() { return {{QStringLiteral("type"), QStringLiteral("separator")}, {QStringLiteral("disabled"), true}}; }

QCoro::Task<QVariant> onTrayCall(QString method, QVariant arguments);

} // namespace

// The tray plugin has one handler on our side; it tells every live bridge.
struct DesktopBridgeEvents {
    // Called by every bridge, but registers once per messenger. The weak pointer turns null when
    // the messenger dies, so a new one is recognised even at the same address. With no messenger
    // yet, nothing is remembered and the next bridge tries again.
    static void install()
    {
        static QPointer<engine::Messenger> installedOn;
        engine::Messenger *messenger = EngineContext::messenger();
        if (!messenger || installedOn == messenger)
            return;
        installedOn = messenger;
        engine::MethodChannel(QStringLiteral("quillmor/tray"), messenger).setMethodCallHandler(&onTrayCall);
    }
    // The newest bridge acts: while a rebuilt root replaces the old one, a click opens once.
    static void tell(const QString &event, const QString &key)
    {
        // Null entries go first, so that last() is a living bridge; with none left the event is
        // dropped.
        listeners().removeAll(QPointer<DesktopBridge>());
        if (!listeners().isEmpty())
            async::detach(listeners().last()->onTrayEvent(event, key), QStringLiteral("desktop"));
    }
};

namespace {
// Answers every call with an empty value, unknown methods included. The event and key are copied
// into the timer's lambda because this coroutine has finished by the time it runs.
QCoro::Task<QVariant> onTrayCall(QString method, QVariant arguments)
{
    if (method == QLatin1String("onEvent")) {
        const QVariantMap args = arguments.toMap();
        const QString event = args.value(QStringLiteral("event")).toString();
        const QString key = args.value(QStringLiteral("key")).toString();
        // A turn later: "quit" destroys the menu whose click is still being delivered.
        QTimer::singleShot(0, qApp, [event, key] { DesktopBridgeEvents::tell(event, key); });
    }
    co_return QVariant();
}
} // namespace

DesktopBridge::DesktopBridge(QWidget *child, std::function<void(QString)> onOpen, QWidget *parent)
    : QWidget(parent), m_child(child), m_onOpen(std::move(onOpen))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout makes this widget the child's parent, so the child is deleted with the bridge. A
    // null child leaves the layout empty.
    if (m_child)
        layout->addWidget(m_child);

    // 1. Listen to the window and the tray.
    connect(&desktop::WindowEvents::hub(), &desktop::WindowEvents::closeRequested, this,
            [this] { async::detach(onClose(), QStringLiteral("desktop")); });
    // Handler and list entry come before the tray is set up, so the first click on the icon
    // already finds a bridge.
    DesktopBridgeEvents::install();
    listeners().append(this);
    // 2., 3.
    async::detach(_initTray(), QStringLiteral("desktop"));
    async::detach(_initNotifications(), QStringLiteral("desktop"));
    // 4.
    startPolling();
}

DesktopBridge::~DesktopBridge()
{
    m_pollTimer.stop();
    // The entry still compares equal to this here; weak pointers are cleared only later, in the
    // base class destructor.
    listeners().removeAll(QPointer<DesktopBridge>(this));
    listeners().removeAll(QPointer<DesktopBridge>());
}

void DesktopBridge::changeEvent(QEvent *event)
{
    // The menu's labels are taken when it is built, so a new language needs a new menu.
    if (event->type() == QEvent::LanguageChange && desktop::trayIconExists())
        async::detach(_menu(), QStringLiteral("desktop"));
    QWidget::changeEvent(event);
}

QCoro::Task<> DesktopBridge::_initTray()
{
    QPointer<DesktopBridge> self(this);
    // The error is carried out of the catch block because C++ allows no co_await inside a handler,
    // and the fallback below needs one.
    std::optional<QString> failure;
    try {
        // data/assets beside the program's own file.
        const QString icon = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/assets/brand/tray.ico"));
        const QVariantMap args{{QStringLiteral("path"), icon}, {QStringLiteral("size"), 18}};
        co_await trayChannel().invoke(QStringLiteral("setIcon"), args);
        // Set before the check on self: the icon exists for the whole process, even if this bridge
        // died during the await.
        desktop::setTrayIconExists(true);
        if (!self)
            co_return;
        co_await _menu();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // If setIcon throws and no earlier icon exists, the flag is false and prevention goes off. If
    // only _menu throws, the flag is already true, so closing still hides the window and the
    // failure is just logged.
    if (failure && !desktop::trayIconExists()) {
        // Without an icon nothing could bring a hidden window back: the close button
        // ends the program instead.
        const QVariantMap off{{QStringLiteral("value"), false}};
        co_await windowChannel().invoke(QStringLiteral("setPreventClose"), off);
    }
    // Logged once the close button does what it will, so whoever reads the log can rely on it.
    if (failure)
        logging::debug(lcDesktop()) << "[desktop] tray unavailable:" << *failure;
}

QCoro::Task<> DesktopBridge::_menu()
{
    QPointer<DesktopBridge> self(this);
    // Copied once, so menu and tooltip show the same number even if m_unread changes during an
    // await. With 3 unread, the entry shows the count text and the tooltip adds it after the name;
    // with 0, both stay plain.
    const int unread = m_unread;
    const QString count = i18n::tr(QStringLiteral("desktop.notificationsCount"), {{QStringLiteral("n"), unread}});
    const QVariantList items{item(QStringLiteral("open"), i18n::tr(QStringLiteral("desktop.open"))),
                             item(QStringLiteral("assistant"), i18n::tr(QStringLiteral("assistant.brand"))),
                             item(QStringLiteral("notifications"), unread < 1 ? i18n::tr(QStringLiteral("tabs.notifications")) : count),
                             item(QStringLiteral("connect"), i18n::tr(QStringLiteral("connect.title"))),
                             separator(),
                             item(QStringLiteral("quit"), i18n::tr(QStringLiteral("desktop.quit")))};
    const QVariantMap menu{{QStringLiteral("items"), items}};
    co_await trayChannel().invoke(QStringLiteral("setContextMenu"), menu);
    const QString tip = unread < 1 ? QStringLiteral("Quillmor") : QStringLiteral("Quillmor \u00b7 ") + count;
    const QVariantMap toolTip{{QStringLiteral("text"), tip}};
    co_await trayChannel().invoke(QStringLiteral("setToolTip"), toolTip);
}

void DesktopBridge::showAt(const QString &location) { async::detach(_show(location), QStringLiteral("desktop")); }

QCoro::Task<> DesktopBridge::_show(std::optional<QString> location)
{
    QPointer<DesktopBridge> self(this);
    co_await windowChannel().invoke(QStringLiteral("show"));
    co_await windowChannel().invoke(QStringLiteral("focus"));
    // The bridge may be destroyed during the two awaits, so m_onOpen is touched only after this
    // check. Without a location the window is just shown on its current page.
    if (!self)
        co_return;
    if (location && m_onOpen)
        m_onOpen(*location);
}

QCoro::Task<> DesktopBridge::onTrayEvent(QString event, QString key)
{
    if (event == QLatin1String("mouseDown")) {
        co_await _show();
    } else if (event == QLatin1String("rightMouseDown")) {
        co_await trayChannel().invoke(QStringLiteral("popUpContextMenu"));
    } else if (event == QLatin1String("menuItemClick")) {
        if (key == QLatin1String("open"))
            co_await _show();
        else if (key == QLatin1String("assistant"))
            co_await _show(QStringLiteral("/assistant"));
        else if (key == QLatin1String("notifications"))
            co_await _show(QStringLiteral("/notifications"));
        else if (key == QLatin1String("connect"))
            co_await _show(QStringLiteral("/connect"));
        else if (key == QLatin1String("quit"))
            co_await quit();
    }
}

// The order matters: prevention goes off first, so a close request arriving meanwhile no longer
// hides the window, and the flag is cleared once the icon is gone. The window goes last.
QCoro::Task<> DesktopBridge::quit()
{
    const QVariantMap off{{QStringLiteral("value"), false}};
    co_await windowChannel().invoke(QStringLiteral("setPreventClose"), off);
    co_await trayChannel().invoke(QStringLiteral("destroy"));
    desktop::setTrayIconExists(false);
    co_await windowChannel().invoke(QStringLiteral("destroy"));
}

// Asks the plugin for the current setting instead of keeping a copy, so changes made by quit and
// _initTray count at once. With prevention on but no icon, the window simply stays visible.
QCoro::Task<> DesktopBridge::onClose()
{
    const QVariant preventing = co_await windowChannel().invoke(QStringLiteral("isPreventClose"));
    // Hidden only while the tray icon can bring the window back.
    if (preventing.toBool() && desktop::trayIconExists())
        co_await windowChannel().invoke(QStringLiteral("hide"));
}

} // namespace qm
