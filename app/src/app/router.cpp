/*
 * Holds the open pages as a stack of root entries, each a plain page, a frame shell with its own
 * pages, or a tab shell whose branch stacks live in m_tabs. Each navigation passes the redirect,
 * is matched against the table, and then either rebuilds the stack (go) or adds to it (push);
 * changed() follows once the state is final. Every page carries a PageResult, which is completed
 * when the page leaves, so that a coroutine waiting in pushForResult resumes. The end of the file
 * connects the application's navigation functions to these routers.
 */
#include "app/router.h"
#include "app/router_view.h"
#include "core/logging.h"
#include "core/navigation.h"
#include <QDebug>
#include <QPointer>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>

namespace qm::router {

namespace detail {

// The first call wins, so clean-up code may complete a result that pop has already given a value.
// The waiter is taken out before it is scheduled and is resumed once.
void PageResult::complete(QVariant v)
{
    if (done)
        return;
    done = true;
    value = std::move(v);
    if (auto h = std::exchange(waiter, {})) {
        // Resumed from the event loop, never from inside the navigation that closed the page.
        QTimer::singleShot(0, [h] { h.resume(); });
    }
}

// Not internal to the file: a coroutine frame holds it, and where sources are compiled in
// batches a frame's member of an internal type is warned about.
struct ResultAwaiter {
    // Shares ownership, so the value is still there when the coroutine resumes after the page's
    // entry is gone. There is room for one waiter per result.
    std::shared_ptr<PageResult> result;
    bool await_ready() const noexcept { return result->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { result->waiter = h; }
    QVariant await_resume() const { return result->value; }
};

} // namespace detail

namespace {

QCoro::Task<QVariant> noResult() { co_return QVariant(); }

// The view a widget stands in, or null.
RouterView *viewAround(const QWidget *widget)
{
    // Starts at the widget itself and goes up, so the innermost view wins; a null widget gives
    // null.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *view = qobject_cast<const RouterView *>(w))
            return const_cast<RouterView *>(view);
    }
    return nullptr;
}

// A redirect that keeps sending elsewhere is cut after this many steps.
constexpr int kRedirectLimit = 5;

QPointer<Router> &appRouterSlot()
{
    // The QPointer turns null when the router is destroyed, so callers must check it each time.
    static QPointer<Router> r;
    return r;
}

// For navigations that leave no page to wait for: awaiting it does not suspend and gives an
// invalid QVariant.
std::shared_ptr<detail::PageResult> doneResult()
{
    auto r = std::make_shared<detail::PageResult>();
    r->done = true;
    return r;
}

QString canonical(const QString &location) { return navigation::Location::parse(location).text(); }

} // namespace

Router::Router(RouterConfig config, QObject *parent)
    : QObject(parent), m_table(std::move(config.routes)), m_redirect(std::move(config.redirect)), m_errorPage(std::move(config.errorPage))
{
    // Runs after the table and the redirect are in place, which it needs. Nobody is connected to
    // changed() yet, so whoever connects later has to read the current state first.
    navigate(config.initialLocation, Mode::go);
}

Router::~Router()
{
    // Completing a tab shell entry does not reach the pages in its branches, so those are closed
    // separately. Waiting coroutines resume later from the event loop, when this router no longer
    // exists.
    for (const RootEntry &e : std::as_const(m_root))
        completeAll(e);
    if (m_tabs) {
        for (const auto &stack : std::as_const(m_tabs->branches))
            for (const PageEntry &p : stack)
                p.result->complete({});
    }
}

void Router::go(const QString &location) { navigate(location, Mode::go); }

void Router::push(const QString &location) { navigate(location, Mode::push); }

QCoro::Task<QVariant> Router::pushForResult(QString location)
{
    // A QCoro task starts at once, so the navigation is done before the caller receives the task.
    // After a redirect the result is already finished, and the wait ends immediately.
    auto result = navigate(location, Mode::push);
    // A local awaiter: g++ 12 destroys an aggregate built inside co_await twice.
    detail::ResultAwaiter awaiter{std::move(result)};
    co_return co_await awaiter;
}

QString Router::redirected(const QString &location, bool &changedByRedirect) const
{
    QString loc = canonical(location);
    changedByRedirect = false;
    if (!m_redirect)
        return loc;
    // Stops when the callback has no answer, when it names the current location, or at the limit.
    // The flag stays set even if the steps lead back: A to B to A still counts as redirected.
    for (int i = 0; i < kRedirectLimit; ++i) {
        const std::optional<QString> next = m_redirect(loc);
        if (!next)
            break;
        const QString c = canonical(*next);
        if (c == loc)
            break;
        loc = c;
        changedByRedirect = true;
    }
    return loc;
}

std::shared_ptr<detail::PageResult> Router::navigate(const QString &location, Mode mode)
{
    bool byRedirect = false;
    const QString loc = redirected(location, byRedirect);
    const MatchChain chain = m_table.match(loc);
    std::shared_ptr<detail::PageResult> result;
    // A redirected push lands somewhere else than asked: that is a new location, not a page on top.
    if (mode == Mode::go || byRedirect) {
        applyGo(chain, loc);
        result = doneResult();
    } else {
        result = applyPush(chain, loc);
    }
    logLocation();
    Q_EMIT changed();
    return result;
}

void Router::logLocation()
{
    // The path only: a query may carry what the user typed (an e-mail address).
    const QString now = path();
    // A change of the query alone is not logged, nor is a navigation to the same path.
    if (now == m_loggedPath)
        return;
    m_loggedPath = now;
    logging::debug(lcRouter()) << "[router]" << now;
}

PageEntry Router::makePage(const RouteMatch &match, const RouteNode *node, bool leaf)
{
    PageEntry p;
    p.id = m_nextId++;
    p.match = match;
    if (!leaf) {
        // A page below the top stands for its own part of the path.
        p.match.location = match.matchedPath;
        p.match.path = match.matchedPath;
        p.match.queryItems.clear();
    }
    p.node = node;
    // The key decides whether a page survives a go. For "/sites/7/keywords?x=1", a leaf with node
    // id 3 gets "3|/sites/7/keywords?x=1" and its parent with id 2 gets "2|/sites/7", so another
    // query replaces the leaf and keeps the parent.
    p.key = QString::number(node ? node->id : -1) + QLatin1Char('|') + (leaf ? match.location : match.matchedPath);
    p.result = std::make_shared<detail::PageResult>();
    return p;
}

// The null node marks the error page; it gets the id -1 in its key and an empty pattern.
PageEntry Router::errorEntry(const QString &location)
{
    RouteMatch m;
    const navigation::Location loc = navigation::Location::parse(location);
    m.location = loc.text();
    m.path = loc.path;
    m.matchedPath = loc.path;
    m.queryItems = loc.queryItems;
    return makePage(m, nullptr, true);
}

// Keeps the leading pages whose keys agree and takes new ones from the first difference on. With
// old pages A, B, C and a chain A, D, entry A stays with its id and result, D is new, and B and C
// are closed without a value.
QList<PageEntry> Router::reuse(const MatchChain &chain, const QList<PageEntry> &old)
{
    QList<PageEntry> out;
    bool same = true;
    for (qsizetype i = 0; i < chain.pages.size(); ++i) {
        PageEntry fresh = makePage(chain.pages[i], chain.nodes[i], i == chain.pages.size() - 1);
        // Appending the old entry, not the fresh one, keeps its id and the result somebody may be
        // waiting for.
        if (same && i < old.size() && old[i].key == fresh.key) {
            out.append(old[i]);
        } else {
            same = false;
            out.append(fresh);
        }
    }
    for (const PageEntry &o : old) {
        if (!std::any_of(out.cbegin(), out.cend(), [&](const PageEntry &p) { return p.id == o.id; }))
            o.result->complete({});
    }
    return out;
}

void Router::applyGo(const MatchChain &chain, const QString &location)
{
    // The new stack is built beside the old one, because every case below still searches m_root
    // for entries to keep.
    QList<RootEntry> next;
    if (chain.isEmpty()) {
        RootEntry e;
        e.page = errorEntry(location);
        e.id = e.page.id;
        next.append(e);
    } else if (chain.place == Place::tabBranch) {
        RootEntry e;
        e.kind = RootEntry::Kind::tabShell;
        e.shell = chain.shell;
        e.branch = chain.branch;
        e.result = std::make_shared<detail::PageResult>();
        // The topmost tab shell hands on its id and result, so the shell counts as kept in the
        // comparison at the end and its waiter is not released.
        for (auto it = m_root.crbegin(); it != m_root.crend(); ++it) {
            if (it->kind == RootEntry::Kind::tabShell) {
                e.id = it->id;
                e.result = it->result;
                break;
            }
        }
        if (!e.id)
            e.id = m_nextId++;
        if (!m_tabs) {
            m_tabs = TabState{m_nextId++, chain.shell, {}};
            m_tabs->branches.resize(chain.shell->children.size());
        }
        // Only the target branch is rebuilt; the other branches keep their stacks. The list has
        // one slot for each child of the shell, so the branch index is in range.
        m_tabs->branches[chain.branch] = reuse(chain, m_tabs->branches[chain.branch]);
        next.append(e);
    } else if (chain.place == Place::frame) {
        RootEntry e;
        e.kind = RootEntry::Kind::frameShell;
        e.shell = chain.shell;
        QList<PageEntry> old;
        for (auto it = m_root.crbegin(); it != m_root.crend(); ++it) {
            // A frame is kept only if it comes from the same shell node; its pages are then
            // compared one by one.
            if (it->kind == RootEntry::Kind::frameShell && it->shell == chain.shell) {
                e.id = it->id;
                old = it->pages;
                break;
            }
        }
        if (!e.id)
            e.id = m_nextId++;
        e.pages = reuse(chain, old);
        next.append(e);
    } else {
        QList<PageEntry> old;
        // Only the plain pages below the first shell can be reused. With page A, a shell and page
        // B on the stack, A is the sole candidate.
        for (const RootEntry &r : std::as_const(m_root)) {
            if (r.kind != RootEntry::Kind::page)
                break;
            old.append(r.page);
        }
        const QList<PageEntry> pages = reuse(chain, old);
        for (const PageEntry &p : pages) {
            RootEntry e;
            e.id = p.id;
            e.page = p;
            next.append(e);
        }
    }
    // Whatever is not kept is closed without a value.
    for (const RootEntry &r : std::as_const(m_root)) {
        // Entries are compared by id. A plain page that reuse has already closed is completed
        // again here, which has no effect.
        const bool kept = std::any_of(next.cbegin(), next.cend(), [&](const RootEntry &n) { return n.id == r.id; });
        if (!kept)
            completeAll(r);
    }
    m_root = next;
    // Must follow the assignment, since it looks for tab shells in m_root.
    dropTabsIfUnused();
}

std::shared_ptr<detail::PageResult> Router::applyPush(const MatchChain &chain, const QString &location)
{
    if (chain.isEmpty()) {
        RootEntry e;
        e.page = errorEntry(location);
        e.id = e.page.id;
        m_root.append(e);
        return e.page.result;
    }
    // A push adds the last page of the chain; its parents are created only when a tab branch is
    // still empty.
    const PageEntry leaf = makePage(chain.pages.last(), chain.nodes.last(), true);
    // Points into m_root, so it must not be used after an append, which may move the entries.
    RootEntry *top = m_root.isEmpty() ? nullptr : &m_root.last();
    switch (chain.place) {
    case Place::root: {
        RootEntry e;
        e.id = leaf.id;
        e.page = leaf;
        m_root.append(e);
        return leaf.result;
    }
    case Place::frame:
        // A frame of the same shell on top takes the page into its own stack. Otherwise a new
        // frame entry starts with this page alone.
        if (top && top->kind == RootEntry::Kind::frameShell && top->shell == chain.shell) {
            top->pages.append(leaf);
        } else {
            RootEntry e;
            e.kind = RootEntry::Kind::frameShell;
            e.id = m_nextId++;
            e.shell = chain.shell;
            e.pages.append(leaf);
            m_root.append(e);
        }
        return leaf.result;
    case Place::tabBranch: {
        const bool onTabs = top && top->kind == RootEntry::Kind::tabShell;
        if (!m_tabs) {
            m_tabs = TabState{m_nextId++, chain.shell, {}};
            m_tabs->branches.resize(chain.shell->children.size());
        }
        // Stays null when the tabs are already on top. If a new shell entry is put on the stack,
        // its result is what the caller waits for when no separate page is added.
        std::shared_ptr<detail::PageResult> result;
        if (onTabs) {
            top->branch = chain.branch;
        } else {
            RootEntry e;
            e.kind = RootEntry::Kind::tabShell;
            e.id = m_nextId++;
            e.shell = chain.shell;
            e.branch = chain.branch;
            e.result = std::make_shared<detail::PageResult>();
            result = e.result;
            m_root.append(e);
        }
        QList<PageEntry> &stack = m_tabs->branches[chain.branch];
        if (stack.isEmpty()) {
            // An empty branch receives the leaf's parent pages first, so that popping the leaf
            // leaves a page in the branch. With a chain of one page there are no parents, and the
            // leaf itself becomes the branch's first page.
            MatchChain rootOnly = chain;
            rootOnly.pages = chain.pages.mid(0, chain.pages.size() - 1);
            rootOnly.nodes = chain.nodes.mid(0, chain.nodes.size() - 1);
            stack = reuse(rootOnly, {});
            if (stack.isEmpty()) {
                stack.append(leaf);
                return result ? result : doneResult();
            }
        }
        if (chain.pages.size() == 1) {
            // The branch's own route: showing the branch is all there is to do.
            return result ? result : doneResult();
        }
        stack.append(leaf);
        return leaf.result;
    }
    }
    return doneResult();
}

void Router::replace(const QString &location)
{
    // With nothing to return to, pop would refuse and the old page would stay below the new one,
    // so the whole stack is replaced by go.
    if (!canPop()) {
        go(location);
        return;
    }
    // The blocker silences every signal of this router, and must be lifted before push so that its
    // changed() gets out. The page replaced is closed without a value.
    QSignalBlocker quiet(this); // one change for the view, after the push
    pop();
    quiet.unblock();
    push(location);
}

// Tests the same cases in the same order as pop: first a second page inside the top shell, then a
// second root entry. Change the two together.
bool Router::canPop() const
{
    if (m_root.isEmpty())
        return false;
    const RootEntry &top = m_root.last();
    if (top.kind == RootEntry::Kind::frameShell && top.pages.size() > 1)
        return true;
    if (top.kind == RootEntry::Kind::tabShell && m_tabs && m_tabs->branches[top.branch].size() > 1)
        return true;
    return m_root.size() > 1;
}

// Removes the innermost page that has something beneath it, and gives the result to whoever opened
// it. Returns false, with no signal, when only the last page is left.
bool Router::pop(QVariant result)
{
    if (m_root.isEmpty())
        return false;
    RootEntry &top = m_root.last();
    if (top.kind == RootEntry::Kind::frameShell && top.pages.size() > 1) {
        top.pages.takeLast().result->complete(result);
    } else if (top.kind == RootEntry::Kind::tabShell && m_tabs && m_tabs->branches[top.branch].size() > 1) {
        m_tabs->branches[top.branch].takeLast().result->complete(result);
    } else if (m_root.size() > 1) {
        // A whole entry leaves, and the value goes to the result its opener holds: the page's, the
        // frame's last page's or the tab shell's own. A frame entry is created with at least one
        // page, which last() relies on.
        const RootEntry gone = m_root.takeLast();
        if (gone.kind == RootEntry::Kind::page)
            gone.page.result->complete(result);
        else if (gone.kind == RootEntry::Kind::frameShell)
            gone.pages.last().result->complete(result);
        else
            gone.result->complete(result);
        // Results that already have their value ignore this second completion.
        completeAll(gone);
        dropTabsIfUnused();
    } else {
        return false;
    }
    logLocation();
    Q_EMIT changed();
    return true;
}

// Asks the redirect again about the current location, for when its answer may have changed. If it
// sends nowhere else, the stack stays as it is and nothing is emitted.
void Router::refresh()
{
    bool byRedirect = false;
    const QString target = redirected(location(), byRedirect);
    if (byRedirect)
        go(target);
}

// Has an effect only while a tab shell is the top entry and the index is in range; otherwise the
// call is ignored without a signal.
void Router::goBranch(int index, bool initialLocation)
{
    if (m_root.isEmpty() || m_root.last().kind != RootEntry::Kind::tabShell || !m_tabs)
        return;
    if (index < 0 || index >= m_tabs->branches.size())
        return;
    m_root.last().branch = index;
    ensureBranch(index);
    QList<PageEntry> &stack = m_tabs->branches[index];
    // A plain switch returns to the branch as it was left. With initialLocation the pages above
    // its first one are closed without a value.
    if (initialLocation) {
        while (stack.size() > 1)
            stack.takeLast().result->complete({});
    }
    logLocation();
    Q_EMIT changed();
}

void Router::ensureBranch(int index)
{
    QList<PageEntry> &stack = m_tabs->branches[index];
    if (!stack.isEmpty())
        return;
    // The branch is filled on its first visit, with its route pattern used as the location. A
    // parameter in that pattern would be taken literally, ":id" giving the value ":id". The
    // redirect is not asked here.
    const RouteNode &branchRoute = m_tabs->shell->children[index];
    MatchChain chain = m_table.match(branchRoute.path);
    if (chain.isEmpty())
        return;
    stack = reuse(chain, {});
}

void Router::dropTabsIfUnused()
{
    if (!m_tabs)
        return;
    // All tab shell entries share one set of branch stacks, so the stacks are closed only when the
    // last such entry has gone.
    const bool used = std::any_of(m_root.cbegin(), m_root.cend(), [](const RootEntry &e) { return e.kind == RootEntry::Kind::tabShell; });
    if (used)
        return;
    for (const auto &stack : std::as_const(m_tabs->branches))
        for (const PageEntry &p : stack)
            p.result->complete({});
    m_tabs.reset();
}

// Closes what the entry itself owns. For a tab shell that is its own result; the branch pages are
// closed by dropTabsIfUnused or the destructor.
void Router::completeAll(const RootEntry &entry)
{
    switch (entry.kind) {
    case RootEntry::Kind::page: entry.page.result->complete({}); break;
    case RootEntry::Kind::frameShell:
        for (const PageEntry &p : entry.pages)
            p.result->complete({});
        break;
    case RootEntry::Kind::tabShell: entry.result->complete({}); break;
    }
}

int Router::currentBranch() const
{
    // Searches from the top down, so the branch is also found while other pages cover the tabs.
    for (auto it = m_root.crbegin(); it != m_root.crend(); ++it) {
        if (it->kind == RootEntry::Kind::tabShell)
            return it->branch;
    }
    return -1;
}

QString Router::locationOf(const RootEntry &entry) const
{
    switch (entry.kind) {
    case RootEntry::Kind::page: return entry.page.match.location;
    case RootEntry::Kind::frameShell: return entry.pages.isEmpty() ? QString() : entry.pages.last().match.location;
    case RootEntry::Kind::tabShell:
        if (m_tabs && !m_tabs->branches[entry.branch].isEmpty())
            return m_tabs->branches[entry.branch].last().match.location;
        return QString();
    }
    return QString();
}

QString Router::location() const { return m_root.isEmpty() ? QStringLiteral("/") : locationOf(m_root.last()); }

QString Router::path() const { return navigation::Location::parse(location()).path; }

// A widget outside every view falls back to the application's router, which may be null.
Router *Router::of(const QWidget *widget)
{
    if (RouterView *view = viewAround(widget))
        return view->router();
    return appRouter();
}

void Router::setAppRouter(Router *router) { appRouterSlot() = router; }

void installNavigator()
{
    // Each function looks up its router when it is called, so the application's router may be set
    // or replaced after this. "go" uses the application's router, while "push" and "replace" use
    // the one around the given widget.
    navigation::setNavigator({
        .go =
            [](const QString &path) {
                if (Router *r = Router::appRouter())
                    r->go(path);
            },
        .push = [](QWidget *context, const QString &path) -> QCoro::Task<QVariant> {
            if (Router *r = Router::of(context))
                return r->pushForResult(path);
            // Without a router the caller still gets a task, which finishes at once with an
            // invalid value.
            return noResult();
        },
        .replace =
            [](QWidget *context, const QString &path) {
                if (Router *r = Router::of(context))
                    r->replace(path);
            },
        .close =
            [](QWidget *widget) {
                RouterView *view = viewAround(widget);
                if (!view) {
                    // Outside every view (an overlay): the application's router.
                    Router *r = Router::appRouter();
                    return r && r->pop();
                }
                QWidget *page = view->pageOf(widget);
                // Pops only while the widget's page is the one shown. A late close from a covered
                // page would otherwise remove the page on top of it.
                return page && view->router() && view->currentPage() == page && view->router()->pop();
            },
        .canClose =
            [](const QWidget *widget) {
                RouterView *view = viewAround(widget);
                QWidget *page = view ? view->pageOf(widget) : nullptr;
                if (!page || !view->router())
                    return false;
                // The shown page depends on the router's stack. A covered page is judged by its
                // place in its QStackedWidget, where index 0 counts as having nothing to go back
                // to.
                if (view->currentPage() == page)
                    return view->router()->canPop();
                auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
                return stack && stack->indexOf(page) > 0;
            },
        .location =
            [](const QWidget *context) {
                Router *r = Router::of(context);
                return r ? r->location() : QString();
            },
    });
}

Router *Router::appRouter() { return appRouterSlot(); }

} // namespace qm::router
