#pragma once
#include "core/state/subscription.h"
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

namespace engine {
class MethodChannel;
}

namespace qm {

class ConfigGate;
class ThemeHost;
namespace router {
class Router;
class RouterView;
} // namespace router

// The root view: the theme, the language, the router's pages wrapped in the desktop
// bridge and the configuration gate, the event bus's toasts, and the one operation that
// opens a page asked for from outside (deep links, the tray, desktop notifications).
class QuillmorApp : public QWidget {
    Q_OBJECT
public:
    explicit QuillmorApp(QWidget *parent = nullptr);
    ~QuillmorApp() override;

    router::Router *router() const;
    router::RouterView *routerView() const;
    ConfigGate *configGate() const;
    ThemeHost *themeHost() const { return m_theme; }

    // The desktop bridge around the gate. Given the gate (the bridge takes it into its
    // layout) and the open operation, it returns the widget that holds it and how it brings
    // a link up: the window shown and focused, then the link opened. Called on every
    // rebuild of the tree (a language change). Without one the gate stands alone.
    using OpenCallback = std::function<void(const QString &link)>;
    struct Bridge {
        QWidget *widget = nullptr;
        OpenCallback show = {};
    };
    using BridgeFactory = std::function<Bridge(QWidget *gate, OpenCallback open)>;
    static void setBridgeFactory(BridgeFactory factory);

private:
    // Opens a link (an in-app path, a "quillmor://" link or an https link of the service's
    // hosts): tab roots by going to them, everything else by pushing it; while not signed
    // in it is parked for after the next sign-in. Never fails; unknown texts are dropped.
    void _open(const QString &link);
    // A link handed to the program from outside (a start's argument, a later start's link):
    // the window comes up at its page, as the tray brings it up; without a bridge, `_open`.
    void openFromOutside(const QString &link);
    void rebuild();
    void listenToDeepLinks();
    static QCoro::Task<QVariant> onLinkCall(QPointer<QuillmorApp> app, QString method, QVariant arguments);
    static QCoro::Task<> openInitialLink(QPointer<QuillmorApp> app);

    std::shared_ptr<router::Router> m_router;
    QPointer<QWidget> m_tree;
    QPointer<router::RouterView> m_routerView;
    QPointer<ConfigGate> m_gate;
    OpenCallback m_showLink;
    ThemeHost *m_theme;
    std::unique_ptr<engine::MethodChannel> m_links;
    state::Subscription m_signedIn;
    state::Subscription m_locale;
    state::Subscription m_themeMode;
    bool m_wasSignedIn = false;
    QString m_language;
};

} // namespace qm
