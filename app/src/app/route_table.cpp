/*
 * Turns a location into the chain of pages that shows it. RouteTable::match splits the path once
 * and tries the top-level nodes in order; Matcher::matchPage descends into child routes and fills
 * the chain on the way back, from the leaf outwards. The chain points at nodes inside the table's
 * own list, so the table must outlive it and the list must not change meanwhile.
 */
#include "app/route_table.h"
#include <QStringList>

namespace qm::router {

namespace {

// "/sites/7" gives "sites" and "7", "/" gives no segments, and "/sites/" gives "sites" and an
// empty segment, so a trailing slash makes a different path.
QStringList segmentsOf(const QString &path)
{
    QString p = path;
    if (p.startsWith(QLatin1Char('/')))
        p.remove(0, 1);
    if (p.isEmpty())
        return {};
    return p.split(QLatin1Char('/')); // empty segments kept: "//" matches no pattern
}

QString joinPattern(const QString &parent, const QString &child)
{
    // "/sites" with "keywords" gives "/sites/keywords"; a parent of "/" adds no second slash.
    if (parent.isEmpty())
        return child;
    if (child.startsWith(QLatin1Char('/')))
        return child;
    return parent.endsWith(QLatin1Char('/')) ? parent + child : parent + QLatin1Char('/') + child;
}

struct Matcher {
    const navigation::Location &loc;
    const QStringList segs;

    RouteMatch pageMatch(const RouteNode &node, const QString &pattern, const QHash<QString, QString> &params, qsizetype end) const
    {
        RouteMatch m;
        m.location = loc.text();
        m.path = loc.path;
        m.matchedPath = QLatin1Char('/') + segs.mid(0, end).join(QLatin1Char('/'));
        m.pattern = pattern;
        m.params = params;
        m.queryItems = loc.queryItems;
        m.modal = node.modal;
        return m;
    }

    // params is a copy for each call, so what a failed child has captured does not reach its
    // siblings. out is touched only on success.
    bool matchPage(const RouteNode &node, qsizetype pos, const QString &parentPattern, QHash<QString, QString> params,
                   MatchChain &out) const
    {
        const QStringList own = segmentsOf(node.path);
        for (qsizetype k = 0; k < own.size(); ++k) {
            if (pos + k >= segs.size())
                return false;
            const QString &p = own[k];
            const QString &s = segs[pos + k];
            if (p.startsWith(QLatin1Char(':'))) {
                if (s.isEmpty())
                    return false;
                params.insert(p.mid(1), navigation::decodeComponent(s));
            } else if (p != s) {
                return false;
            }
        }
        const qsizetype end = pos + own.size();
        const QString pattern = joinPattern(parentPattern, node.path);
        // For "/sites/7/keywords", a route "/sites/:id" ends at 2 of 3 segments, so its children
        // are tried from position 2. A child "keywords" ends at 3 and is prepended first, then its
        // parent, which leaves the outermost page in front.
        if (end == segs.size()) {
            out.nodes.prepend(&node);
            out.pages.prepend(pageMatch(node, pattern, params, end));
            return true;
        }
        for (const RouteNode &child : node.children) {
            if (matchPage(child, end, pattern, params, out)) {
                out.nodes.prepend(&node);
                out.pages.prepend(pageMatch(node, pattern, params, end));
                return true;
            }
        }
        return false;
    }
};

void assignIds(QList<RouteNode> &nodes, int &next)
{
    // Numbers the tree parent first, each id once. Router builds its page keys from these ids,
    // with -1 for a page without a node.
    for (RouteNode &n : nodes) {
        n.id = next++;
        assignIds(n.children, next);
    }
}

} // namespace

RouteNode RouteNode::route(QString path, PageFactory page, QList<RouteNode> children)
{
    RouteNode n;
    n.path = std::move(path);
    n.page = std::move(page);
    n.children = std::move(children);
    return n;
}

RouteNode RouteNode::modalRoute(QString path, PageFactory page, QList<RouteNode> children)
{
    RouteNode n = route(std::move(path), std::move(page), std::move(children));
    n.modal = true;
    return n;
}

RouteNode RouteNode::tabShell(ShellBuilder builder, QList<RouteNode> branches)
{
    RouteNode n;
    n.kind = Kind::tabShell;
    n.shell = std::move(builder);
    n.children = std::move(branches);
    return n;
}

RouteNode RouteNode::frameShell(ShellBuilder builder, QList<RouteNode> routes)
{
    RouteNode n;
    n.kind = Kind::frameShell;
    n.shell = std::move(builder);
    n.children = std::move(routes);
    return n;
}

RouteTable::RouteTable(QList<RouteNode> routes) : m_routes(std::move(routes))
{
    int next = 0;
    assignIds(m_routes, next);
}

MatchChain RouteTable::match(const QString &location) const
{
    const navigation::Location loc = navigation::Location::parse(location);
    const Matcher matcher{loc, segmentsOf(loc.path)};
    for (const RouteNode &node : m_routes) {
        MatchChain out;
        switch (node.kind) {
        case RouteNode::Kind::page:
            if (matcher.matchPage(node, 0, QString(), {}, out))
                return out;
            break;
        case RouteNode::Kind::tabShell:
        case RouteNode::Kind::frameShell:
            // Children of a shell match from the start of the path, as the shell has no path of
            // its own. The index of the matching child becomes the tab branch.
            for (qsizetype i = 0; i < node.children.size(); ++i) {
                if (matcher.matchPage(node.children[i], 0, QString(), {}, out)) {
                    const bool tabs = node.kind == RouteNode::Kind::tabShell;
                    out.place = tabs ? Place::tabBranch : Place::frame;
                    out.branch = tabs ? int(i) : -1;
                    out.shell = &node;
                    return out;
                }
            }
            break;
        }
    }
    return {};
}

} // namespace qm::router
