#pragma once
#include "app/router.h"
#include "core/auth/auth_state.h"
#include "core/state/provider.h"
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The app's locations: the route table, the sign-in redirects and outside links.
namespace qm::router {

// The location asked for while the user could not see it; opened by the redirect after
// the next sign-in. Written by the router's redirect step and by the root view's open
// operation.
extern std::optional<QString> pendingLocation;

// "/welcome", "/login", "/register", "/forgot", "/cancel-deletion".
bool isSignInRoute(const QString &path);

// What the sign-in redirect decides for a location: where to go instead (none: stay), and
// the pending location afterwards (the location parked, or the parked one taken).
struct SignInRedirect {
    std::optional<QString> target;
    std::optional<QString> pending;
};
SignInRedirect redirectFor(AuthStatus status, const QString &location, std::optional<QString> pending);

// The in-app location of an outside link: the link table's route; "/" for a link of the
// app's own kinds without a page; none for anything else (a plain path included).
std::optional<QString> linkTarget(const QString &link);

// The route table in its order, and the whole configuration with the redirect reading
// the status through `status`.
QList<RouteNode> appRoutes();
RouterConfig appRouterConfig(std::function<AuthStatus()> status);

// The app's router, built once for the run: it follows the authentication status and
// runs the redirect again on each change, and serves the navigation interface.
extern const state::Provider<std::shared_ptr<Router>> routerProvider;

} // namespace qm::router
