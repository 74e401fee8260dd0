/*
 * Checks where the app sends a location: the sign-in redirects, the route table's matches and the
 * targets of outside links. The redirect rules are tested twice, first as the plain function
 * redirectFor, which returns a decision, and then through a live router that carries the decision
 * out. Table tests build a RouteTable straight from appRoutes, so no sign-in status plays a part
 * in them. The one state shared between tests is pendingLocation, the parked location, which lives
 * outside the router and is emptied before each test. Tests with a router change the status
 * through AppRouter::become, which makes the router decide again.
 */
#include "test_main.h"
#include "app/routes.h"
#include "core/env.h"
#include "core/links.h"
#include <QTest>

using namespace qm;
using namespace qm::router;

// Lets a data row carry the status through addColumn and QFETCH. The macro has to stand outside
// any namespace, hence the qualified name.
Q_DECLARE_METATYPE(qm::AuthStatus)

namespace {

// The app's route table under a status the test sets.
struct AppRouter {
    // Declared before router: members are initialised in this order, and the callback may be asked
    // for the status while the router is being built.
    AuthStatus status = AuthStatus::loading;
    // The callback holds this, so an AppRouter has to stay where it was created. A copy would go
    // on reading the status of the first object.
    Router router{appRouterConfig([this] { return status; })};

    // The status is set before the refresh because refresh makes the router ask the callback
    // again. In the other order the redirect would be decided on the old status and the location
    // would lag one step behind.
    void become(AuthStatus s)
    {
        status = s;
        router.refresh();
    }
    const RouteMatch &top() const
    {
        const RootEntry &e = router.rootEntries().last();
        if (e.kind == RootEntry::Kind::frameShell)
            return e.pages.last().match;
        if (e.kind == RootEntry::Kind::tabShell)
            return router.tabState()->branches[e.branch].last().match;
        return e.page.match;
    }
};

} // namespace

// The app's locations: the sign-in redirects, the table's order and arguments, outside links.
class RoutesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. Without it a location parked
    // by one test would become the sign-in target of the next.
    void init() { pendingLocation.reset(); }

    // Each row is one decision taken with nothing parked beforehand. An empty column stands for an
    // empty optional, so the rows cannot tell "no target" from a target that is an empty string.
    void redirectTable_data()
    {
        QTest::addColumn<AuthStatus>("status");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("target"); // "" = stays
        QTest::addColumn<QString>("parked"); // "" = nothing parked

        const auto out = AuthStatus::signedOut;
        const auto locked = AuthStatus::locked;
        const auto in = AuthStatus::signedIn;
        // While the status is loading, neither "/" nor a protected page is redirected or parked;
        // the decision waits for the status to settle.
        QTest::newRow("loading stays on /") << AuthStatus::loading << "/"
                                            << ""
                                            << "";
        QTest::newRow("loading stays anywhere") << AuthStatus::loading << "/sites/x"
                                                << ""
                                                << "";
        // "/" is where a sign-in with nothing parked ends anyway, so parking it would add nothing.
        QTest::newRow("signed out on / parks nothing") << out << "/"
                                                       << "/welcome"
                                                       << "";
        // The query is parked with the path; otherwise the page would reopen after sign-in without
        // its tab=2.
        QTest::newRow("signed out parks with the query") << out << "/sites/abc?tab=2"
                                                         << "/welcome"
                                                         << "/sites/abc?tab=2";
        QTest::newRow("verify-email is protected") << out << "/verify-email"
                                                   << "/welcome"
                                                   << "/verify-email";
        QTest::newRow("org-switcher is protected") << out << "/org-switcher"
                                                   << "/welcome"
                                                   << "/org-switcher";
        // The redirect does not ask whether the page exists. That shows after sign-in, when the
        // router opens the error page for it.
        QTest::newRow("unknown location is parked too") << out << "/nowhere"
                                                        << "/welcome"
                                                        << "/nowhere";
        QTest::newRow("signed out sees the sign-in pages") << out << "/register"
                                                           << ""
                                                           << "";
        QTest::newRow("signed out on login") << out << "/login"
                                             << ""
                                             << "";
        // A locked session differs from a signed-out one in the destination, /login instead of
        // /welcome. The page asked for is parked in both cases.
        QTest::newRow("locked: protected goes to login") << locked << "/todo"
                                                         << "/login"
                                                         << "/todo";
        // Welcome is left for login but is not parked, since returning to it after sign-in would
        // make no sense.
        QTest::newRow("locked: welcome goes to login") << locked << "/welcome"
                                                       << "/login"
                                                       << "";
        QTest::newRow("locked: register stays") << locked << "/register"
                                                << ""
                                                << "";
        QTest::newRow("locked: forgot stays") << locked << "/forgot"
                                              << ""
                                              << "";
        // The query must not keep the path from being recognised as one of the pages a locked user
        // may stay on.
        QTest::newRow("locked: cancel-deletion stays") << locked << "/cancel-deletion?email=a"
                                                       << ""
                                                       << "";
        // With nothing parked, a signed-in user on a sign-in page is sent to "/". The case with a
        // parked location has its own test below.
        QTest::newRow("signed in leaves login") << in << "/login"
                                                << "/"
                                                << "";
        QTest::newRow("signed in leaves welcome") << in << "/welcome"
                                                  << "/"
                                                  << "";
        QTest::newRow("signed in stays on a page") << in << "/sites/abc"
                                                   << ""
                                                   << "";
    }
    // Calls the decision directly, without a router, and turns each empty optional into "" to
    // compare it with the row.
    void redirectTable()
    {
        QFETCH(AuthStatus, status);
        QFETCH(QString, location);
        QFETCH(QString, target);
        QFETCH(QString, parked);
        const SignInRedirect step = redirectFor(status, location, std::nullopt);
        QCOMPARE(step.target.value_or(QString()), target);
        QCOMPARE(step.pending.value_or(QString()), parked);
        // The decision alone writes nothing.
        QVERIFY(!pendingLocation);
    }

    // Covers what the table above cannot, since its rows start with nothing parked. On /login the
    // parked location becomes the target and pending comes back empty, so it is used once.
    void signedInRedirectConsumesTheParkedLocation()
    {
        const std::optional<QString> parked = QStringLiteral("/sites/abc?tab=2");
        const SignInRedirect step = redirectFor(AuthStatus::signedIn, QStringLiteral("/login"), parked);
        QCOMPARE(step.target, parked);
        QVERIFY(!step.pending);
        QCOMPARE(redirectFor(AuthStatus::signedIn, QStringLiteral("/login"), std::nullopt).target, std::optional<QString>("/"));
        // A protected page keeps it for the next sign-in; signed out, a new one replaces it.
        QCOMPARE(redirectFor(AuthStatus::signedIn, QStringLiteral("/todo"), parked).pending, parked);
        QCOMPARE(redirectFor(AuthStatus::signedOut, QStringLiteral("/todo"), parked).pending, std::optional<QString>("/todo"));
    }

    // Walks one router through start, sign-out, a parked link, sign-in and a second round,
    // checking the location and the parked value after the steps that change them.
    void startAndSignInThroughTheRouter()
    {
        AppRouter a;
        QCOMPARE(a.router.location(), QStringLiteral("/")); // loading: no redirect at start
        a.become(AuthStatus::signedOut);
        QCOMPARE(a.router.location(), QStringLiteral("/welcome"));
        // The user was on "/", which is not parked.
        QVERIFY(!pendingLocation);

        // The location asked for never becomes the current one: the redirect keeps the router on
        // /welcome and the request moves into pendingLocation.
        a.router.go(QStringLiteral("/sites/abc?tab=2"));
        QCOMPARE(a.router.location(), QStringLiteral("/welcome"));
        QCOMPARE(pendingLocation, std::optional<QString>("/sites/abc?tab=2"));
        a.router.push(QStringLiteral("/login"));
        QCOMPARE(a.router.location(), QStringLiteral("/login"));

        // The refresh finds a signed-in user on /login, so the redirect goes to the parked page
        // and empties the slot.
        a.become(AuthStatus::signedIn);
        QCOMPARE(a.router.location(), QStringLiteral("/sites/abc?tab=2"));
        QVERIFY(!pendingLocation);

        // Signing out parks the page the user stood on; the next sign-in opens it again.
        a.become(AuthStatus::signedOut);
        QCOMPARE(a.router.location(), QStringLiteral("/welcome"));
        QCOMPARE(pendingLocation, std::optional<QString>("/sites/abc?tab=2"));
        // Emptied by hand to reach the fallback. Left in place, the value would reopen the site
        // page and the "/" below would not be tested.
        pendingLocation.reset();
        a.router.push(QStringLiteral("/login"));
        a.become(AuthStatus::signedIn);
        QCOMPARE(a.router.location(), QStringLiteral("/"));
    }

    // A session that goes from loading straight to signed in never passes a sign-in page, and
    // arriving on one is what uses up the parked location. So the user stays on "/" and the link
    // is neither opened nor lost.
    void restoredSessionOnTheOverviewKeepsTheParkedLink()
    {
        AppRouter a; // loading, on "/"
        pendingLocation = QStringLiteral("/notifications");
        a.become(AuthStatus::signedIn);
        QCOMPARE(a.router.location(), QStringLiteral("/"));
        QCOMPARE(pendingLocation, std::optional<QString>("/notifications"));
    }

    // Rows give the location, the pattern that must win, where the page is placed and the decoded
    // arguments. Several locations fit more than one pattern, so the order of the table decides.
    void tableOrderAndArguments_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("place");
        // Written in sorted order because the check sorts what it finds: "code=..." stands before
        // "id=...".
        QTest::addColumn<QStringList>("args"); // name=value
        // "/sites/:id" would match this too, with id=new. The literal route has to win, or the
        // form could not be reached.
        QTest::newRow("new-site form") << "/sites/new"
                                       << "/sites/new"
                                       << "frame" << QStringList{};
        // The literal route covers just its own path. One segment further, "new" is read as an
        // ordinary site id.
        QTest::newRow("below new is a site") << "/sites/new/keywords"
                                             << "/sites/:id/keywords"
                                             << "frame" << QStringList{"id=new"};
        QTest::newRow("site") << "/sites/s1"
                              << "/sites/:id"
                              << "frame" << QStringList{"id=s1"};
        QTest::newRow("keyword") << "/sites/s1/keywords/k9"
                                 << "/sites/:id/keywords/:kwId"
                                 << "frame" << QStringList{"id=s1", "kwId=k9"};
        QTest::newRow("content item") << "/sites/s1/content/c2"
                                      << "/sites/:id/content/:itemId"
                                      << "frame" << QStringList{"id=s1", "itemId=c2"};
        // The code goes through Routes::issue and back. Its slash must not split the segment, and
        // "%41" must come back as "%41"; decoding twice would turn it into "A".
        QTest::newRow("issue code decoded once")
            << Routes::issue(QStringLiteral("s1"), QStringLiteral("broken/link %41 x")) << "/sites/:id/issues/:code"
            << "frame" << QStringList{"code=broken/link %41 x", "id=s1"};
        QTest::newRow("fix code decoded once") << Routes::fix(QStringLiteral("s1"), QStringLiteral("a/b c")) << "/fix/:id/:code"
                                               << "frame" << QStringList{"code=a/b c", "id=s1"};
        // "_all" has no route of its own. It arrives as the code argument and the issue page has
        // to tell it apart.
        QTest::newRow("all issues") << "/sites/s1/issues/_all"
                                    << "/sites/:id/issues/:code"
                                    << "frame" << QStringList{"code=_all", "id=s1"};
        QTest::newRow("delete-account within the frame") << "/settings/delete-account"
                                                         << "/settings/delete-account"
                                                         << "frame" << QStringList{};
        // "tab5" means branch index 5 of the tab shell, the number the router test below expects
        // from currentBranch.
        QTest::newRow("assistant branch") << "/assistant"
                                          << "/assistant"
                                          << "tab5" << QStringList{};
        QTest::newRow("connect branch") << "/connect"
                                        << "/connect"
                                        << "tab6" << QStringList{};
        QTest::newRow("verify-email over the window") << "/verify-email"
                                                      << "/verify-email"
                                                      << "root" << QStringList{};
        QTest::newRow("welcome alone") << "/welcome"
                                       << "/welcome"
                                       << "root" << QStringList{};
    }
    void tableOrderAndArguments()
    {
        QFETCH(QString, location);
        QFETCH(QString, pattern);
        QFETCH(QString, place);
        QFETCH(QStringList, args);
        const RouteTable table(appRoutes());
        const MatchChain chain = table.match(location);
        // Checked first because last() on an empty list is invalid; a failed QVERIFY leaves the
        // function here.
        QVERIFY(!chain.isEmpty());
        // The chain may hold several pages, and the last one is the page the location names.
        const RouteMatch &m = chain.pages.last();
        QCOMPARE(m.pattern, pattern);
        const QString where = chain.place == Place::frame ? QStringLiteral("frame")
            : chain.place == Place::tabBranch             ? QStringLiteral("tab%1").arg(chain.branch)
                                                          : QStringLiteral("root");
        QCOMPARE(where, place);
        QStringList got;
        for (auto it = m.params.cbegin(); it != m.params.cend(); ++it)
            got << it.key() + QLatin1Char('=') + it.value();
        // Makes the comparison independent of the order in which the arguments are stored.
        got.sort();
        QCOMPARE(got, args);
    }

    void modalPages()
    {
        const RouteTable table(appRoutes());
        // The location is passed as the failure message, as the loop would otherwise not say which
        // page failed.
        for (const char *loc : {"/verify-email", "/org-switcher", "/settings/delete-account"})
            QVERIFY2(table.match(QString::fromLatin1(loc)).pages.last().modal, loc);
        QVERIFY(!table.match(QStringLiteral("/settings/releases")).pages.last().modal);
        QVERIFY(table.match(QStringLiteral("/sites")).shell != nullptr);
    }

    // The domain holds a space and a plus. Both must survive the trip through the query: a plus
    // read as an encoded space would give "a b c.example".
    void competitorsDomainFromTheQuery()
    {
        const RouteTable table(appRoutes());
        QCOMPARE(table.match(Routes::competitors(QStringLiteral("s1"), QStringLiteral("a b+c.example")))
                     .pages.last()
                     .query(QStringLiteral("domain")),
                 QStringLiteral("a b+c.example"));
        // Without a query the value is an empty string, so the page needs no separate check for a
        // missing one.
        QCOMPARE(table.match(QStringLiteral("/sites/s1/competitors")).pages.last().query(QStringLiteral("domain")), QString());
    }

    // The first push lays the tab shell over the site page on branch 5. The second switches that
    // shell to branch 6 and adds no entry, which is why a single pop is enough to reach the site
    // page.
    void pushOfAssistantAndConnectSwitchesTheirBranch()
    {
        AppRouter a;
        a.become(AuthStatus::signedIn);
        a.router.go(QStringLiteral("/sites/s1"));
        a.router.push(QStringLiteral("/assistant"));
        QCOMPARE(a.router.currentBranch(), 5);
        QCOMPARE(a.router.location(), QStringLiteral("/assistant"));
        a.router.push(QStringLiteral("/connect"));
        QCOMPARE(a.router.currentBranch(), 6);
        QCOMPARE(a.router.location(), QStringLiteral("/connect"));
        // Back leaves the tab shell for the site page below it.
        QVERIFY(a.router.pop());
        QCOMPARE(a.router.location(), QStringLiteral("/sites/s1"));
    }

    // The location stays as typed and no redirect to "/" happens. A null node on the last entry is
    // what marks a page without a route.
    void unmatchedLocationShowsTheErrorPageWhenSignedIn()
    {
        AppRouter a;
        a.become(AuthStatus::signedIn);
        a.router.go(QStringLiteral("/nowhere/at/all"));
        QCOMPARE(a.router.location(), QStringLiteral("/nowhere/at/all"));
        QCOMPARE(a.router.rootEntries().last().page.node, nullptr);
    }

    // Dashboard and app links without a matching page fall back to "/", while plain paths and
    // foreign hosts give no target at all.
    void linkTargets_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("target"); // "" = none
        // Built from Env, so the rows follow whichever host the build is set to.
        const QString dash = QStringLiteral("https://") + Env::dashboardHost();
        QTest::newRow("dashboard page the table does not know") << dash + "/unknown/page"
                                                                << "/";
        QTest::newRow("dashboard root") << dash << "/";
        // The trailing slash is dropped, giving the same location the app uses itself.
        QTest::newRow("dashboard site section") << dash + "/sites/0f3c9a1b-22/keywords/"
                                                << "/sites/0f3c9a1b-22/keywords";
        // In URL terms "notifications" is the host here, yet it has to be read as the first part
        // of the path.
        QTest::newRow("app link") << "quillmor://notifications"
                                  << "/notifications";
        QTest::newRow("app link without a page") << "quillmor://nothing/here"
                                                 << "/";
        // A deeper path leads to the page above it that is known. What counts as known here is not
        // the route table: "/assistant" has a route, but as a plain path it gives no target.
        QTest::newRow("plain path the table knows") << "/billing/invoices/7"
                                                    << "/billing";
        QTest::newRow("plain path it does not know") << "/assistant"
                                                     << "";
        QTest::newRow("not a link") << "hello there"
                                    << "";
        QTest::newRow("foreign host") << "https://example.org/sites"
                                      << "";
        QTest::newRow("service host with a port") << "https://" + Env::serviceHost() + ":8443/sites"
                                                  << "";
    }
    void linkTargets()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QCOMPARE(linkTarget(link).value_or(QString()), target);
    }
};

// No widgets are needed, so the test runs without a GUI. The .moc include below is required
// because the Q_OBJECT class is defined in a source file.
QM_TEST_GUILESS_MAIN(RoutesTest)
#include "routes_test.moc"
