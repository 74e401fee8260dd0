#pragma once
#include "app/router.h"
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <optional>

class QStackedWidget;

namespace qm::router {

// What a shell's frame gets from the router: the navigator to put in its page area, the
// location its top page shows and, for the tab shell, the current branch.
class ShellContext : public QObject {
    Q_OBJECT
public:
    ShellContext(Router *router, QWidget *navigator, bool tabs, QObject *parent = nullptr);

    // The stacked pages: the branches' stacks for the tab shell, the frame's own stack.
    // The frame built around it takes it into its layout (and may move it later).
    QWidget *navigator() const { return m_navigator; }
    Router *router() const { return m_router; }

    QString location() const { return m_location; }
    QString path() const;
    // The current branch (tab shell); -1 for the frame shell.
    int currentIndex() const { return m_index; }
    void goBranch(int index, bool initialLocation = false);

    void update(const QString &location, int index);

Q_SIGNALS:
    void changed();

private:
    QPointer<Router> m_router;
    QWidget *m_navigator;
    bool m_tabs;
    QString m_location;
    int m_index = -1;
};

// The widgets of a router's state: the root navigator as a stack of pages and shells,
// one stack per tab branch (kept while another branch shows) and one per frame shell.
// Pages are built by their route's factory when their entry first appears and live as
// long as the entry; a new RouterView over the same router builds every page anew.
class RouterView : public QWidget {
    Q_OBJECT
public:
    explicit RouterView(Router *router, QWidget *parent = nullptr);
    ~RouterView() override;

    Router *router() const { return m_router; }

    // The page the user sees: the top page of the top navigator.
    QWidget *currentPage() const;
    QWidget *pageWidget(quint64 entryId) const;
    // The page a widget stands on (the widget itself or its ancestor), or null.
    QWidget *pageOf(const QWidget *widget) const;
    // The tab shell's frame while the tab shell is in the stack.
    QWidget *tabShellWidget() const;
    // The frame of the top-most frame shell entry.
    QWidget *frameShellWidget() const;
    // The stack of one branch (null until the branch first shows).
    QStackedWidget *branchStack(int index) const;

private:
    struct FrameHost {
        QPointer<QWidget> frame;
        QStackedWidget *nav = nullptr;
        ShellContext *context = nullptr;
    };
    struct TabHost {
        quint64 id = 0;
        QPointer<QWidget> shell;
        QStackedWidget *branches = nullptr;
        QList<QStackedWidget *> stacks;
        ShellContext *context = nullptr;
    };

    // The ids of the pages and frame shells still in the router's stack.
    struct Live {
        QSet<quint64> pages;
        QSet<quint64> frames;
    };

    // Builds what the router's stack holds and drops what left it, then shows its top.
    void sync();
    void syncTabShell(Live &live);
    void syncRootEntries(Live &live);
    void dropGone(const Live &live);
    void showTop();
    void focusNewPage();
    QWidget *pageFor(const PageEntry &entry, QStackedWidget *stack);
    FrameHost &frameFor(const RootEntry &entry);
    TabHost &tabFor(const TabState &state);
    void dispose(QWidget *widget);
    void focusPage(QWidget *page);

    QPointer<Router> m_router;
    QStackedWidget *m_root;
    QHash<quint64, QPointer<QWidget>> m_pages;
    QHash<quint64, FrameHost> m_frames;
    std::optional<TabHost> m_tab;
    // The page that last took the keyboard, and where the focus was on each page when it
    // was left, so that coming back puts it there again.
    QPointer<QWidget> m_focusPage;
    QHash<QWidget *, QPointer<QWidget>> m_lastFocus;
};

} // namespace qm::router
