#pragma once
#include "app/route_table.h"
#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace qm::router {

namespace detail {
// The value a pushed page is closed with; completes once (null when the page is removed
// without a value).
struct PageResult {
    bool done = false;
    QVariant value;
    std::coroutine_handle<> waiter;
    void complete(QVariant v);
};
} // namespace detail

// One page on a navigator's stack.
struct PageEntry {
    quint64 id = 0;
    RouteMatch match;
    const RouteNode *node = nullptr; // null: the error page
    QString key;                     // pages with equal keys are kept by go
    std::shared_ptr<detail::PageResult> result;
};

// One entry of the root navigator: a page standing alone, the tab shell showing one of
// its branches (several entries may show the one tab shell), or a frame shell with its
// own stack.
struct RootEntry {
    enum class Kind { page, tabShell, frameShell };
    Kind kind = Kind::page;
    quint64 id = 0;
    PageEntry page;         // page
    int branch = 0;         // tabShell
    QList<PageEntry> pages; // frameShell
    const RouteNode *shell = nullptr;
    std::shared_ptr<detail::PageResult> result; // tabShell: completes when the entry goes
};

// The branches of the tab shell while any root entry shows it.
struct TabState {
    quint64 id = 0;
    const RouteNode *shell = nullptr;
    QList<QList<PageEntry>> branches; // empty until first shown
};

// Gives the location to go to instead, or none to stay.
using Redirect = std::function<std::optional<QString>(const QString &location)>;

struct RouterConfig {
    QList<RouteNode> routes;
    Redirect redirect;
    // Shown for a location that matches no route.
    PageFactory errorPage;
    QString initialLocation = QStringLiteral("/");
};

// The navigation state: the root navigator's entries, the tab shell's branch stacks and
// the frame shells' stacks. Widgets come from RouterView, which follows `changed`.
//
// go replaces the whole stack with the location's pages; push adds the location's page
// on top (inside the frame shell or the tab shell when that shell is on top); pop closes
// the top page. The redirect runs before every go and push, and again for the current
// location on refresh().
class Router : public QObject {
    Q_OBJECT
public:
    explicit Router(RouterConfig config, QObject *parent = nullptr);
    ~Router() override;

    void go(const QString &location);
    void push(const QString &location);
    // Completes with the value the page is closed with (null when removed otherwise).
    QCoro::Task<QVariant> pushForResult(QString location);
    // Closes the top page and opens the location in its place (go when nothing can close).
    void replace(const QString &location);
    // Closes the top page; false when nothing could be closed.
    bool pop(QVariant result = {});
    bool canPop() const;
    // Runs the redirect for the current location again (after the signed-in status changed).
    void refresh();

    // The tab shell's branch switch; with `initialLocation` the branch drops what was
    // pushed on it. Only while the tab shell is on top.
    void goBranch(int index, bool initialLocation = false);

    QString location() const;
    QString path() const;
    const QList<RootEntry> &rootEntries() const { return m_root; }
    const std::optional<TabState> &tabState() const { return m_tabs; }
    // The branch of the top-most tab-shell entry; -1 without one.
    int currentBranch() const;
    const RouteTable &table() const { return m_table; }
    const PageFactory &errorPage() const { return m_errorPage; }

    // The location of a root entry's top page.
    QString locationOf(const RootEntry &entry) const;

    // The router of the view tree a widget belongs to, else the application's router.
    static Router *of(const QWidget *widget);
    static void setAppRouter(Router *router);
    static Router *appRouter();

Q_SIGNALS:
    void changed();

private:
    enum class Mode { go, push };
    std::shared_ptr<detail::PageResult> navigate(const QString &location, Mode mode);
    QString redirected(const QString &location, bool &changedByRedirect) const;
    void applyGo(const MatchChain &chain, const QString &location);
    std::shared_ptr<detail::PageResult> applyPush(const MatchChain &chain, const QString &location);
    PageEntry makePage(const RouteMatch &match, const RouteNode *node, bool leaf);
    PageEntry errorEntry(const QString &location);
    QList<PageEntry> reuse(const MatchChain &chain, const QList<PageEntry> &old);
    void ensureBranch(int index);
    void dropTabsIfUnused();
    void completeAll(const RootEntry &entry);
    void logLocation();

    RouteTable m_table;
    Redirect m_redirect;
    PageFactory m_errorPage;
    QList<RootEntry> m_root;
    std::optional<TabState> m_tabs;
    quint64 m_nextId = 1;
    QString m_loggedPath;
};

// Fills the navigation interface in (navigation::setNavigator): each step goes to the
// router of the context's view tree, else to the application's router; a page closes
// only while it is the one its view shows.
void installNavigator();

} // namespace qm::router
