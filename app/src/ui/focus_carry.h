#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

class QLayout;

namespace qm::ui {

class LazyList;

// Where the keyboard focus stands inside a view that is about to be built again: taken
// before the old controls go, put back into the new ones (the control of the same kind and
// name, else the one at the same place in the Tab order, else the container), so the next
// Tab goes on from there instead of the window's top. Nothing when the focus was elsewhere.
class FocusSpot {
public:
    explicit FocusSpot(QWidget *view);
    // `instead`: where the focus goes when `view` has no control for it (none: the container
    // the focus was taken from).
    void restoreIn(QWidget *view, QWidget *instead = nullptr) const;

private:
    QPointer<QWidget> m_container;
    QString m_identity;
    qsizetype m_nth = -1;   // among the controls of the same identity
    qsizetype m_index = -1; // among all controls
};

// The keyboard kept by `holder` while the view under it is built again: a build that takes
// long-lived parts (a kept list, a search row) out of the view still shown hides them, and
// a hidden control holding the focus hands it on to whatever comes next in the window (as
// far as the sidebar). Meanwhile the holder holds it; once the new view shows, it goes back
// to the same control if it is still there, else to the one of the same kind and name (the
// next row's), else the one at the same place, else the page. Nothing when the focus was
// elsewhere or was taken meanwhile (a dialog).
class FocusHold {
public:
    explicit FocusHold(QWidget *holder);
    ~FocusHold();
    FocusHold(const FocusHold &) = delete;
    FocusHold &operator=(const FocusHold &) = delete;

private:
    QPointer<QWidget> m_holder;
    QPointer<QWidget> m_focused;
    FocusSpot m_spot;
    // In a virtual list: its row's place and the control in the row, for the row that then
    // stands there.
    QPointer<LazyList> m_list;
    int m_row = -1;
    FocusSpot m_inRow{nullptr};
    bool m_held = false;
};

// The same for a view replaced by another: call before `from` goes.
void carryFocus(QWidget *from, QWidget *to);

// Puts `view` into `layout` in place of `old` (either may be null): the new one goes in first,
// so the page keeps its height and scroll position, and the focus moves across.
void replaceView(QLayout *layout, QWidget *old, QWidget *view);

} // namespace qm::ui
