/*
 * Builds the program's root widget and keeps it in step with the theme, language and sign-in cells
 * of the shared container, which has to exist before construction. The constructor subscribes
 * first, then reads the router and calls rebuild(), which nests the router's view in the gate and
 * the gate in the bridge, if one was set. A link from the deep-link channel goes through
 * openFromOutside() to the bridge, which is handed _open() to finish the job; there the link
 * reaches the router or is parked until sign-in.
 */
#include "app/app.h"
#include "app/config_gate.h"
#include "app/router_view.h"
#include "app/routes.h"
#include "app/system_theme.h"
#include "core/app_cells.h"
#include "core/async.h"
#include "core/auth/store.h"
#include "core/engine_context.h"
#include "core/events.h"
#include "core/i18n.h"
#include "core/links.h"
#include "core/push/push.h"
#include "core/state/app_container.h"
#include "core/theme.h"
#include "ui/feedback/root_navigator_key.h"
#include "ui/feedback/toast.h"
#include "ui/language.h"
#include <engine/method_channel.h>
#include <QDebug>
#include <QVBoxLayout>

namespace qm {

namespace {

// Empty until setBridgeFactory() runs. rebuild() reads it each time, so a factory set after the
// root view is built takes effect only at the next language change.
QuillmorApp::BridgeFactory &bridgeFactory()
{
    static QuillmorApp::BridgeFactory f;
    return f;
}

const QString kLinksChannel = QStringLiteral("quillmor/deep_links");

QCoro::Task<> registerPush()
{
    // Its answer ("unavailable" here) is not looked at.
    co_await Push::registerDevice();
}

void showEventToast(AppEvent event)
{
    switch (event) {
    case AppEvent::sessionExpired: Toast::info(i18n::tr(QStringLiteral("errors.sessionExpired"))); break;
    case AppEvent::deletionPending: Toast::error(i18n::tr(QStringLiteral("errors.deletionPending"))); break;
    case AppEvent::readOnly: Toast::error(i18n::tr(QStringLiteral("errors.readOnly"))); break;
    case AppEvent::sessionNotStored: Toast::info(i18n::tr(QStringLiteral("errors.sessionNotStored"))); break;
    }
}

} // namespace

void QuillmorApp::setBridgeFactory(BridgeFactory factory) { bridgeFactory() = std::move(factory); }

QuillmorApp::QuillmorApp(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QuillmorApp"));
    setAccessibleName(QStringLiteral("Quillmor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    state::Container &container = *providers::appContainer;

    // 1. The event bus, 2. incoming deep links.
    AppEvents::stream(this, showEventToast);
    listenToDeepLinks();

    // Theme: the mode's cell; the system's own choice where the mode says so.
    const AppThemeMode mode = container.read(theme::themeModeProvider).valueOr(AppThemeMode::dark);
    m_theme = new ThemeHost(this, mode);
    m_theme->setBlendDuration(200);
    followSystemTheme(m_theme);
    m_themeMode = container.listen(theme::themeModeProvider, [this](const state::AsyncValue<AppThemeMode> &v) {
        if (v.hasValue())
            m_theme->setMode(v.value());
    });

    // Language: the kit follows the controller; the tree is built anew on a change.
    ui::followLocale(&container.notifier(i18n::localeProvider).controller());
    m_language = container.read(i18n::localeProvider).valueOr(I18n::current());
    m_locale = container.listen(i18n::localeProvider, [this](const state::AsyncValue<QString> &v) {
        // A reload that yields the same language stops here, so the page widgets and what they
        // hold survive it.
        if (!v.hasValue() || v.value() == m_language)
            return;
        m_language = v.value();
        rebuild();
    });

    // Registers on the step from signed out to signed in, not on every report: false, true, true
    // gives one call. A state without a value counts as false.
    m_signedIn = container.listen(store::signedInProvider, [this](const state::AsyncValue<bool> &v) {
        const bool now = v.valueOr(false);
        if (now && !m_wasSignedIn)
            async::detach(registerPush(), QStringLiteral("push"));
        m_wasSignedIn = now;
    });
    m_wasSignedIn = container.read(store::signedInProvider).valueOr(false);

    // Must come before rebuild(), which hands the raw router pointer to the new view.
    m_router = container.read(router::routerProvider).value();
    feedback::rootNavigatorKey().install(this);
    rebuild();
}

QuillmorApp::~QuillmorApp()
{
    if (m_links)
        m_links->clearMethodCallHandler();
    // Another root view may have put itself there since; its registration is left alone.
    if (feedback::rootNavigatorKey().currentState() == this)
        feedback::rootNavigatorKey().clear();
}

router::Router *QuillmorApp::router() const { return m_router.get(); }
router::RouterView *QuillmorApp::routerView() const { return m_routerView; }
ConfigGate *QuillmorApp::configGate() const { return m_gate; }

// Static, with a QPointer and arguments by value, because the coroutine can outlive both the
// widget and the caller's variables. The answer is an empty value whatever the method.
QCoro::Task<QVariant> QuillmorApp::onLinkCall(QPointer<QuillmorApp> app, QString method, QVariant arguments)
{
    if (method == QLatin1String("onLink") && app)
        app->openFromOutside(arguments.toMap().value(QStringLiteral("url")).toString());
    co_return QVariant();
}

QCoro::Task<> QuillmorApp::openInitialLink(QPointer<QuillmorApp> app)
{
    // Local to the coroutine, so that it lasts through the wait even if the widget and its m_links
    // are gone; the pointer is tested again afterwards.
    engine::MethodChannel channel(kLinksChannel, EngineContext::messenger());
    const QVariant link = co_await channel.invoke(QStringLiteral("getInitialLink"));
    if (app && link.isValid() && !link.isNull())
        app->openFromOutside(link.toString());
}

void QuillmorApp::listenToDeepLinks()
{
    if (!EngineContext::messenger())
        return;
    m_links = std::make_unique<engine::MethodChannel>(kLinksChannel, EngineContext::messenger());
    QPointer<QuillmorApp> self(this);
    m_links->setMethodCallHandler([self](const QString &method, const QVariant &arguments) { return onLinkCall(self, method, arguments); });
    async::detach(openInitialLink(self), QStringLiteral("links"));
}

void QuillmorApp::rebuild()
{
    // Every page is built anew from the router's locations: the stacks stay, the widgets
    // (and the gate and the bridge) are new, in the current language.
    if (m_routerView && m_router)
        QObject::disconnect(m_router.get(), nullptr, m_routerView, nullptr); // the old view stops following
    if (m_tree) {
        layout()->removeWidget(m_tree);
        m_tree->hide();
        // Deferred, because the language change may have come from a widget inside this tree whose
        // code is still running.
        m_tree->deleteLater();
    }
    auto *view = new router::RouterView(m_router.get());
    m_routerView = view;
    auto *gate = new ConfigGate(view);
    m_gate = gate;
    QWidget *tree = gate;
    // The old closure belongs to the bridge just dropped. It stays empty when there is no factory
    // or the factory returns no widget, and openFromOutside() then opens links directly.
    m_showLink = {};
    if (const BridgeFactory &factory = bridgeFactory()) {
        QPointer<QuillmorApp> self(this);
        const Bridge bridge = factory(gate, [self](const QString &link) {
            if (self)
                self->_open(link);
        });
        if (bridge.widget) {
            tree = bridge.widget;
            m_showLink = bridge.show;
        }
    }
    m_tree = tree;
    layout()->addWidget(tree);
}

void QuillmorApp::openFromOutside(const QString &link)
{
    if (m_showLink)
        m_showLink(link);
    else
        _open(link);
}

void QuillmorApp::_open(const QString &link)
{
    // linkTarget() has the first say; a text it gives no target for still passes unchanged if it
    // begins with a slash.
    std::optional<QString> target = router::linkTarget(link);
    if (!target && link.startsWith(QLatin1Char('/')))
        target = link;
    if (!target)
        return;
    // A session that is still loading counts as not signed in, so a link that started the program
    // waits here too.
    if (AuthStore::instance().value().status != AuthStatus::signedIn) {
        // Opened by the redirect after the next sign-in; a later link replaces it.
        router::pendingLocation = *target;
        return;
    }
    if (!m_router)
        return;
    if (links::isTabRoot(*target))
        m_router->go(*target);
    else
        m_router->push(*target);
}

} // namespace qm
