/*
 * Keeps a tree of stacked widgets in step with the router's state. Each change of the router runs
 * sync, which first walks the tab branches and the root entries, finding or building a widget per
 * entry id and noting the ids still in use. What was not noted is then disposed of, the top entry
 * is shown and the keyboard follows to its page. Widgets are found by entry id and not by
 * location, so an entry that stays keeps its widget and whatever was typed into it. A ShellContext
 * carries the location and branch to a shell's frame and its branch switches back to the router.
 */
#include "app/router_view.h"
#include "ui/feedback/overlay.h"
#include "ui/layout/app_screen.h"
#include <QApplication>
#include <QDebug>
#include <QSet>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qm::router {

ShellContext::ShellContext(Router *router, QWidget *navigator, bool tabs, QObject *parent)
    : QObject(parent), m_router(router), m_navigator(navigator), m_tabs(tabs)
{
}

QString ShellContext::path() const { return navigation::Location::parse(m_location).path; }

// Does nothing for a frame shell, which has no branches, or once the router is gone.
void ShellContext::goBranch(int index, bool initialLocation)
{
    if (m_router && m_tabs)
        m_router->goBranch(index, initialLocation);
}

void ShellContext::update(const QString &location, int index)
{
    // sync calls this on every navigation, so the test spares the frames a signal when nothing
    // moved.
    if (location == m_location && index == m_index)
        return;
    // Both values are stored before the signal, since slots read them back through path() and
    // currentIndex().
    m_location = location;
    m_index = index;
    Q_EMIT changed();
}

RouterView::RouterView(Router *router, QWidget *parent) : QWidget(parent), m_router(router)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_root = new QStackedWidget(this);
    layout->addWidget(m_root);
    if (m_router)
        connect(m_router, &Router::changed, this, &RouterView::sync);
    // The desktop's back key closes the top page, as a page's back button does.
    auto *back = new QShortcut(QKeySequence::Back, this);
    // The key works only while the focus is inside this view, so another window's back key does
    // not close a page here.
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, [this] {
        if (m_router && m_router->canPop())
            m_router->pop();
    });
    // The router may hold entries from before the connection, so the first build cannot wait for a
    // signal. It needs m_root, hence its place at the end.
    sync();
}

RouterView::~RouterView() = default;

// Takes a page or frame out of sight at once and deletes it once control is back in the event
// loop. Null is accepted because the callers pass guarded pointers whose widget may already be
// gone.
void RouterView::dispose(QWidget *widget)
{
    if (!widget)
        return;
    // The key is a bare address; left behind, it could match a later widget allocated at the same
    // place.
    m_lastFocus.remove(widget);
    widget->hide();
    if (auto *stack = qobject_cast<QStackedWidget *>(widget->parentWidget()))
        stack->removeWidget(widget);
    // Later: the navigation may have been started by a button on this very page.
    widget->deleteLater();
}

// Calls the route's factory only when the id has no living widget. The guarded pointer reads as
// null if the page was deleted elsewhere, and the page is then built anew under the same id.
QWidget *RouterView::pageFor(const PageEntry &entry, QStackedWidget *stack)
{
    QWidget *w = m_pages.value(entry.id);
    if (!w) {
        if (entry.node && entry.node->page)
            w = entry.node->page(entry.match);
        else if (!entry.node && m_router && m_router->errorPage())
            w = m_router->errorPage()(entry.match);
        // No factory, or one that returned null, still yields a blank page, so callers get a
        // widget for every entry.
        if (!w)
            w = new QWidget;
        w->setProperty("qm.location", entry.match.location);
        w->setProperty("qm.modal", entry.match.modal);
        m_pages.insert(entry.id, w);
    }
    if (stack->indexOf(w) < 0)
        stack->addWidget(w);
    return w;
}

// The reference points into m_frames and holds only until the next insertion there. Adding pages
// to m_pages does not disturb it.
RouterView::FrameHost &RouterView::frameFor(const RootEntry &entry)
{
    auto it = m_frames.find(entry.id);
    if (it != m_frames.end())
        return *it;
    FrameHost host;
    host.nav = new QStackedWidget;
    host.context = new ShellContext(m_router, host.nav, false, this);
    // The location must be in place before the shell factory runs, because a factory may read
    // context->path() while it builds the frame.
    host.context->update(m_router->locationOf(entry), -1);
    QWidget *frame = entry.shell && entry.shell->shell ? entry.shell->shell(host.context) : nullptr;
    // Without a frame the bare stack stands in for it, and adding it to m_root gives it a parent.
    host.frame = frame ? frame : host.nav;
    m_root->addWidget(host.frame);
    return *m_frames.insert(entry.id, host);
}

RouterView::TabHost &RouterView::tabFor(const TabState &state)
{
    // A different id means the tab state was created afresh, so the old shell and its context go
    // and a new set is built.
    if (m_tab && m_tab->id == state.id)
        return *m_tab;
    if (m_tab) {
        dispose(m_tab->shell);
        m_tab->context->deleteLater();
    }
    TabHost host;
    host.id = state.id;
    host.branches = new QStackedWidget;
    // Every branch gets a stack, even one with no pages yet, so that a branch index is also the
    // index in both host.branches and host.stacks.
    for (qsizetype i = 0; i < state.branches.size(); ++i) {
        auto *s = new QStackedWidget;
        host.branches->addWidget(s);
        host.stacks.append(s);
    }
    host.context = new ShellContext(m_router, host.branches, true, this);
    host.context->update(m_router->location(), m_router->currentBranch());
    QWidget *shell = state.shell && state.shell->shell ? state.shell->shell(host.context) : nullptr;
    host.shell = shell ? shell : host.branches;
    m_root->addWidget(host.shell);
    m_tab = host;
    return *m_tab;
}

void RouterView::sync()
{
    if (!m_router)
        return;
    // Must come before anything is hidden or switched, as that moves the focus away from the page
    // being left.
    if (QWidget *f = QApplication::focusWidget(); f && m_focusPage && m_focusPage->isAncestorOf(f))
        m_lastFocus.insert(m_focusPage, f);
    Live live;
    syncTabShell(live);
    syncRootEntries(live);
    // Needs the ids from both passes above; run earlier, it would dispose of pages that are still
    // in use.
    dropGone(live);
    showTop();
    focusNewPage();
}

void RouterView::syncTabShell(Live &live)
{
    const auto &tabs = m_router->tabState();
    if (!tabs)
        return;
    TabHost &host = tabFor(*tabs);
    for (qsizetype i = 0; i < tabs->branches.size(); ++i) {
        QStackedWidget *s = host.stacks.value(i);
        if (!s)
            continue;
        QWidget *top = nullptr;
        // All pages of a branch are built and kept, also those of branches out of view. The last
        // one becomes current: with ids 4 and 9, both widgets exist and 9 shows.
        for (const PageEntry &p : tabs->branches[i]) {
            top = pageFor(p, s);
            live.pages.insert(p.id);
        }
        if (top)
            s->setCurrentWidget(top);
    }
    const int branch = m_router->currentBranch();
    if (branch >= 0)
        host.branches->setCurrentIndex(branch);
    // Taken from the top-most tab-shell entry and not from the root's top, so a page opened over
    // the tabs leaves their frame on its own location.
    QString tabLocation;
    const QList<RootEntry> &entries = m_router->rootEntries();
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->kind == RootEntry::Kind::tabShell) {
            tabLocation = m_router->locationOf(*it);
            break;
        }
    }
    host.context->update(tabLocation, branch);
}

void RouterView::syncRootEntries(Live &live)
{
    for (const RootEntry &e : m_router->rootEntries()) {
        switch (e.kind) {
        case RootEntry::Kind::page:
            pageFor(e.page, m_root);
            live.pages.insert(e.page.id);
            break;
        case RootEntry::Kind::frameShell: {
            FrameHost &host = frameFor(e);
            QWidget *top = nullptr;
            for (const PageEntry &p : e.pages) {
                top = pageFor(p, host.nav);
                live.pages.insert(p.id);
            }
            if (top)
                host.nav->setCurrentWidget(top);
            host.context->update(m_router->locationOf(e), -1);
            live.frames.insert(e.id);
            break;
        }
        // Its pages were already built and noted by syncTabShell, once for all tab-shell entries.
        case RootEntry::Kind::tabShell: break;
        }
    }
}

void RouterView::dropGone(const Live &live)
{
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (!live.pages.contains(it.key())) {
            dispose(it.value());
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        if (!live.frames.contains(it.key())) {
            dispose(it->frame);
            // The context is a child of this view, not of the frame, so deleting the frame would
            // leave it behind.
            it->context->deleteLater();
            it = m_frames.erase(it);
        } else {
            ++it;
        }
    }
    if (!m_router->tabState() && m_tab) {
        dispose(m_tab->shell);
        m_tab->context->deleteLater();
        m_tab.reset();
    }
}

void RouterView::showTop()
{
    const QList<RootEntry> &entries = m_router->rootEntries();
    if (entries.isEmpty())
        return;
    const RootEntry &top = entries.last();
    QWidget *shown = nullptr;
    switch (top.kind) {
    case RootEntry::Kind::page: shown = m_pages.value(top.page.id); break;
    // An unknown id gives an empty host with a null frame, and the stack then stays on what it
    // shows.
    case RootEntry::Kind::frameShell: shown = m_frames.value(top.id).frame; break;
    case RootEntry::Kind::tabShell: shown = m_tab ? m_tab->shell.data() : nullptr; break;
    }
    if (shown)
        m_root->setCurrentWidget(shown);
}

void RouterView::focusNewPage()
{
    // After a navigation the keyboard goes to the new page; a rebuild of the same page
    // leaves it where it is. Later: the shells rebuild their frames around the page first.
    if (QWidget *page = currentPage(); page && page != m_focusPage) {
        m_focusPage = page;
        // With the page as context object, the call is dropped if the page is deleted first. The
        // test inside covers two quick navigations: only the page set last takes the focus.
        QTimer::singleShot(0, page, [this, page] {
            if (page == m_focusPage)
                focusPage(page);
        });
    }
}

// Tries the gentlest choice first: leave the focus alone, restore the old spot, take the page's
// frame, then its first usable control, and the page itself as the last resort.
void RouterView::focusPage(QWidget *page)
{
    QWidget *f = QApplication::focusWidget();
    if (f && (f == page || page->isAncestorOf(f)))
        return;
    // A dialog or sheet opened over the page keeps the keyboard.
    for (QWidget *w = f; w; w = w->parentWidget())
        if (qobject_cast<ui::Overlay *>(w))
            return;
    // Back on a page: where the focus was when it was left. Otherwise the page's frame,
    // which a reader announces by the page's title; the next Tab enters the page.
    if (QWidget *last = m_lastFocus.value(page); last && last->isVisible() && page->isAncestorOf(last)) {
        last->setFocus(Qt::OtherFocusReason);
        return;
    }
    auto *screen = qobject_cast<ui::AppScreen *>(page);
    if (!screen)
        screen = page->findChild<ui::AppScreen *>();
    if (screen) {
        screen->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A page without the frame: its first control.
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain())
        if (page->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    page->setFocus(Qt::OtherFocusReason);
}

QWidget *RouterView::pageWidget(quint64 entryId) const { return m_pages.value(entryId); }

// Climbs from the widget towards this view, so the nearest page wins. A widget outside the view
// runs out of parents and gives null.
QWidget *RouterView::pageOf(const QWidget *widget) const
{
    for (const QWidget *w = widget; w && w != this; w = w->parentWidget()) {
        for (const QPointer<QWidget> &p : m_pages) {
            if (p == w)
                return p;
        }
    }
    return nullptr;
}

// Answers from the router's entries and not from what the stacks show. For a tab shell on branch 2
// holding ids 5 and 8, it is the widget of 8.
QWidget *RouterView::currentPage() const
{
    if (!m_router || m_router->rootEntries().isEmpty())
        return nullptr;
    const RootEntry &top = m_router->rootEntries().last();
    switch (top.kind) {
    case RootEntry::Kind::page: return m_pages.value(top.page.id);
    case RootEntry::Kind::frameShell: return top.pages.isEmpty() ? nullptr : m_pages.value(top.pages.last().id);
    case RootEntry::Kind::tabShell: {
        const auto &tabs = m_router->tabState();
        // An empty branch has no last page to ask for.
        if (!tabs || tabs->branches[top.branch].isEmpty())
            return nullptr;
        return m_pages.value(tabs->branches[top.branch].last().id);
    }
    }
    return nullptr;
}

QWidget *RouterView::tabShellWidget() const { return m_tab ? m_tab->shell.data() : nullptr; }

QWidget *RouterView::frameShellWidget() const
{
    if (!m_router)
        return nullptr;
    const auto &entries = m_router->rootEntries();
    // Searches downwards, so a frame shell covered by a single page is still found.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->kind == RootEntry::Kind::frameShell)
            return m_frames.value(it->id).frame;
    }
    return nullptr;
}

// An index outside the list, -1 included, gives null.
QStackedWidget *RouterView::branchStack(int index) const { return m_tab ? m_tab->stacks.value(index) : nullptr; }

} // namespace qm::router
