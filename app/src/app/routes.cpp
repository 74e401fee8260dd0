/*
 * Defines the app's pages and decides where a navigation may lead given the sign-in status.
 * buildRouter keeps the latest status in a shared cell, and the redirect made by appRouterConfig
 * reads that cell on every run. redirectFor makes the decision without touching any state, and the
 * redirect stores its outcome in pendingLocation, so a location asked for before sign-in is
 * reached after it. A change of status refreshes the router, which puts the current location
 * through the same decision again.
 */
#include "app/routes.h"
#include "app/desktop_frame.h"
#include "app/not_found_screen.h"
#include "app/router_view.h"
#include "app/tabs_shell.h"
#include "core/auth/store.h"
#include "core/links.h"
#include "features/assistant/assistant_screen.h"
#include "features/auth/cancel_deletion_screen.h"
#include "features/auth/forgot_screen.h"
#include "features/auth/login_screen.h"
#include "features/auth/register_screen.h"
#include "features/auth/welcome_screen.h"
#include "features/connect/connect_screen.h"
#include "features/fix/fix_screen.h"
#include "features/more/billing_screen.h"
#include "features/more/leads_screen.h"
#include "features/more/members_screen.h"
#include "features/more/more_screen.h"
#include "features/more/org_switcher_screen.h"
#include "features/more/reports_screen.h"
#include "features/more/social_screen.h"
#include "features/more/verify_email_screen.h"
#include "features/notifications/notifications_screen.h"
#include "features/overview/overview_screen.h"
#include "features/settings/delete_account_screen.h"
#include "features/settings/releases_screen.h"
#include "features/settings/settings_email_screen.h"
#include "features/settings/settings_password_screen.h"
#include "features/settings/settings_profile_screen.h"
#include "features/settings/settings_push_screen.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_sessions_screen.h"
#include "features/sites/backlinks_screen.h"
#include "features/sites/competitors_screen.h"
#include "features/sites/content_item_screen.h"
#include "features/sites/content_list_screen.h"
#include "features/sites/geo_screen.h"
#include "features/sites/issue_screen.h"
#include "features/sites/keyword_screen.h"
#include "features/sites/keywords_screen.h"
#include "features/sites/local_screen.h"
#include "features/sites/monitors_screen.h"
#include "features/sites/site_detail_screen.h"
#include "features/sites/site_new_screen.h"
#include "features/sites/sites_screen.h"
#include "features/sites/traffic_screen.h"
#include "features/todo/todo_screen.h"
#include <QStackedWidget>

namespace qm::router {

// Outlives a single redirect: set while signed out or locked, used up when a signed-in user leaves
// a sign-in page.
std::optional<QString> pendingLocation;

namespace {

// A page without arguments.
template <class Screen>
PageFactory constant()
{
    // The screen is made without a parent; the view's stack takes it over when the page is added.
    return [](const RouteMatch &) -> QWidget * { return new Screen; };
}

// A page of one site: the identifier from the path.
template <class Screen>
PageFactory ofSite()
{
    // Nested pages use this too, since a child's match also holds the :id declared by its parent:
    // /sites/7/traffic gives "7".
    return [](const RouteMatch &m) -> QWidget * { return new Screen(m.param(QStringLiteral("id"))); };
}

QWidget *buildTabs(ShellContext *context) { return new TabsShell(context); }

QWidget *buildFrame(ShellContext *context)
{
    auto *frame = new DesktopFrame(context->path(), context->navigator());
    // The frame is the receiver, so the connection ends with it. The context is the sender and
    // therefore still exists whenever the lambda runs.
    QObject::connect(context, &ShellContext::changed, frame, [frame, context] { frame->setPath(context->path()); });
    return frame;
}

// Joins the sign-in status to a new router and makes it the application's router, which the
// navigation interface falls back on.
std::shared_ptr<Router> buildRouter(state::Ref &ref)
{
    // The status the redirect sees: the one at build time, then every change.
    auto status = std::make_shared<AuthStatus>(ref.read(store::authProvider).value().status);
    auto router = std::make_shared<Router>(appRouterConfig([status] { return *status; }));
    // The listener holds the router weakly; a shared pointer in it would keep the router alive for
    // as long as the subscription lasts.
    std::weak_ptr<Router> weak = router;
    ref.listen(store::authProvider, [status, weak](const state::AsyncValue<AuthState> &v) {
        // Updates without a value, and those that change other parts of the sign-in state, do not
        // move the user.
        if (!v.hasValue() || v.value().status == *status)
            return;
        *status = v.value().status;
        // The cell is written first because refresh runs the redirect, which reads it.
        if (auto r = weak.lock())
            r->refresh();
    });
    Router::setAppRouter(router.get());
    installNavigator();
    return router;
}

} // namespace

// Compares whole paths, so the caller must strip a query first, as redirectFor does by parsing the
// location.
bool isSignInRoute(const QString &path)
{
    return path == QLatin1String("/welcome") || path == QLatin1String("/login") || path == QLatin1String("/register")
        || path == QLatin1String("/forgot") || path == QLatin1String("/cancel-deletion");
}

// Returns the location to go to, if any, and the pending location to keep. Signed out at /sites/7,
// it gives /welcome and keeps /sites/7; once signed in at /welcome, it gives /sites/7 and keeps
// nothing.
SignInRedirect redirectFor(AuthStatus status, const QString &location, std::optional<QString> pending)
{
    const QString path = navigation::Location::parse(location).path;
    switch (status) {
    // Until the status is known the user stays where they are and the pending location is passed
    // on unchanged.
    case AuthStatus::loading: break;
    case AuthStatus::signedOut:
    case AuthStatus::locked:
        if (!isSignInRoute(path)) {
            // The start page is where sign-in leads anyway, so it is not stored, and an earlier
            // pending location survives a visit to it.
            if (path != QLatin1String("/"))
                pending = location;
            // Both targets are sign-in routes, so running the redirect again on the result does
            // not send it back here.
            return {status == AuthStatus::signedOut ? QStringLiteral("/welcome") : QStringLiteral("/login"), pending};
        }
        // A locked session goes on to /login; the remaining sign-in pages stay open to it.
        if (status == AuthStatus::locked && path == QLatin1String("/welcome"))
            return {QStringLiteral("/login"), pending};
        break;
    case AuthStatus::signedIn:
        // A location is stored above only if it is not a sign-in route, so going to it does not
        // lead into this case again.
        if (isSignInRoute(path))
            return {pending.value_or(QStringLiteral("/")), std::nullopt};
        break;
    }
    return {std::nullopt, pending};
}

// A link with a known route gives that route. One without a route that toPath still accepts opens
// the start page, while a bare path beginning with a slash gives none.
std::optional<QString> linkTarget(const QString &link)
{
    if (auto route = links::resolveRoute(link))
        return route;
    if (!link.startsWith(QLatin1Char('/')) && links::toPath(link))
        return QStringLiteral("/");
    return std::nullopt;
}

// The nesting decides both address and surroundings. A child's path continues its parent's, and
// the shell around a group supplies its frame: /sites is a tab, but /sites/:id belongs to the
// frame shell and so opens in a DesktopFrame. The sign-in pages stand outside both shells.
QList<RouteNode> appRoutes()
{
    using R = RouteNode;
    // Paths are read as Latin-1, so they must not hold characters beyond it.
    const auto r = [](const char *path, PageFactory page, QList<RouteNode> children = {}) {
        return R::route(QString::fromLatin1(path), std::move(page), std::move(children));
    };
    return {
        R::tabShell(buildTabs,
                    {
                        r("/", constant<OverviewScreen>()),
                        r("/sites", constant<SitesScreen>()),
                        r("/todo", constant<TodoScreen>()),
                        r("/notifications", constant<NotificationsScreen>()),
                        r("/more", constant<MoreScreen>()),
                        r("/assistant", constant<AssistantScreen>()),
                        r("/connect", constant<ConnectScreen>()),
                    }),
        r("/welcome", constant<WelcomeScreen>()),
        r("/login", constant<LoginScreen>()),
        r("/register", constant<RegisterScreen>()),
        r("/forgot", constant<ForgotScreen>()),
        r("/cancel-deletion", constant<CancelDeletionScreen>()),
        R::frameShell(buildFrame,
                      {
                          r("/sites/new", constant<SiteNewScreen>()),
                          r("/sites/:id", ofSite<SiteDetailScreen>(),
                            {
                                r("issues/:code",
                                  [](const RouteMatch &m) -> QWidget * {
                                      // The first value comes from the parent's path and the
                                      // second from this one: /sites/7/issues/abc gives "7" and
                                      // "abc".
                                      return new IssueScreen(m.param(QStringLiteral("id")), m.param(QStringLiteral("code")));
                                  }),
                                r("keywords", ofSite<KeywordsScreen>()),
                                r("keywords/:kwId",
                                  [](const RouteMatch &m) -> QWidget * {
                                      // The names must match the placeholders in the paths
                                      // exactly, here :id from the parent and :kwId from this
                                      // route.
                                      return new KeywordScreen(m.param(QStringLiteral("id")), m.param(QStringLiteral("kwId")));
                                  }),
                                r("traffic", ofSite<TrafficScreen>()),
                                r("content", ofSite<ContentListScreen>()),
                                r("content/:itemId",
                                  [](const RouteMatch &m) -> QWidget * {
                                      return new ContentItemScreen(m.param(QStringLiteral("id")), m.param(QStringLiteral("itemId")));
                                  }),
                                r("monitors", ofSite<MonitorsScreen>()),
                                r("geo", ofSite<GeoScreen>()),
                                r("local", ofSite<LocalScreen>()),
                                r("backlinks", ofSite<BacklinksScreen>()),
                                r("competitors",
                                  [](const RouteMatch &m) -> QWidget * {
                                      // The domain comes from the query and not the path, so
                                      // /sites/7/competitors needs no second route for a chosen
                                      // domain.
                                      return new CompetitorsScreen(m.param(QStringLiteral("id")), m.query(QStringLiteral("domain")));
                                  }),
                            }),
                          r("/fix/:id/:code",
                            [](const RouteMatch &m) -> QWidget * {
                                // Unlike the issue page, this route is not nested under a site, so
                                // its own path declares both placeholders.
                                return new FixScreen(m.param(QStringLiteral("id")), m.param(QStringLiteral("code")));
                            }),
                          r("/leads", constant<LeadsScreen>()),
                          r("/reports", constant<ReportsScreen>()),
                          r("/social", constant<SocialScreen>()),
                          r("/billing", constant<BillingScreen>()),
                          r("/members", constant<MembersScreen>()),
                          r("/settings", constant<SettingsScreen>(),
                            {
                                r("profile", constant<SettingsProfileScreen>()),
                                r("password", constant<SettingsPasswordScreen>()),
                                r("email", constant<SettingsEmailScreen>()),
                                r("sessions", constant<SettingsSessionsScreen>()),
                                r("push", constant<SettingsPushScreen>()),
                                r("releases", constant<ReleasesScreen>()),
                                R::modalRoute(QStringLiteral("delete-account"), constant<DeleteAccountScreen>()),
                            }),
                      }),
        R::modalRoute(QStringLiteral("/verify-email"), constant<VerifyEmailScreen>()),
        R::modalRoute(QStringLiteral("/org-switcher"), constant<OrgSwitcherScreen>()),
    };
}

// Takes the status as a function, because the redirect outlives this call and must see the status
// at each navigation, not the one at build time.
RouterConfig appRouterConfig(std::function<AuthStatus()> status)
{
    RouterConfig c;
    c.routes = appRoutes();
    // The step that carries the decision out: the pending location is written here only.
    c.redirect = [status = std::move(status)](const QString &location) {
        // The decision works on a copy of the pending location, so the stored one changes only in
        // the next step.
        SignInRedirect step = redirectFor(status(), location, pendingLocation);
        // Stored even when there is no target: the decision returns either the value to keep or
        // none to clear it.
        pendingLocation = std::move(step.pending);
        return step.target;
    };
    // RouterView calls this for an entry without a route node.
    c.errorPage = [](const RouteMatch &) -> QWidget * { return new NotFoundScreen; };
    return c;
}

// The listener and the navigation take no share in the router, so the shared pointers handed out
// here decide how long it lives.
const state::Provider<std::shared_ptr<Router>> routerProvider(buildRouter, {.name = QStringLiteral("routerProvider")});

} // namespace qm::router
