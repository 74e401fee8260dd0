#pragma once
#include "app/route_match.h"
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace qm::router {

class ShellContext;

// Builds a page from its route's arguments. The router owns what it returns.
using PageFactory = std::function<QWidget *(const RouteMatch &)>;
// Builds a shell's frame around its navigator (ShellContext::navigator()).
using ShellBuilder = std::function<QWidget *(ShellContext *)>;

// One row of the route table: a page route (with child routes relative to it), the tab
// shell (its children are the branches, one route each, in branch order) or the frame
// shell (its children are the routes shown inside it).
struct RouteNode {
    enum class Kind { page, tabShell, frameShell };

    Kind kind = Kind::page;
    QString path;
    PageFactory page;
    bool modal = false;
    ShellBuilder shell;
    QList<RouteNode> children;
    int id = -1; // set by RouteTable

    static RouteNode route(QString path, PageFactory page, QList<RouteNode> children = {});
    // A full-screen dialog page of its navigator.
    static RouteNode modalRoute(QString path, PageFactory page, QList<RouteNode> children = {});
    static RouteNode tabShell(ShellBuilder builder, QList<RouteNode> branches);
    static RouteNode frameShell(ShellBuilder builder, QList<RouteNode> routes);
};

// Where a matched location is shown.
enum class Place { root, tabBranch, frame };

// A location's match: the pages from the outermost route to the one that matched the
// whole path, and where they stand.
struct MatchChain {
    Place place = Place::root;
    int branch = -1;
    const RouteNode *shell = nullptr;
    QList<const RouteNode *> nodes;
    QList<RouteMatch> pages;

    bool isEmpty() const { return pages.isEmpty(); }
};

// The route table, matched in registration order: a route is taken when its pattern
// matches the whole path, or when it matches the start of the path and one of its
// children matches the rest. Segments compare case-sensitively; ":name" takes one
// non-empty segment.
class RouteTable {
public:
    explicit RouteTable(QList<RouteNode> routes);

    MatchChain match(const QString &location) const;
    const QList<RouteNode> &routes() const { return m_routes; }

private:
    QList<RouteNode> m_routes;
};

} // namespace qm::router
