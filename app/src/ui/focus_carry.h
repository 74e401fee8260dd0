#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

class QLayout;

namespace qm::ui {

// Where the keyboard focus stands inside a view that is about to be built again: taken
// before the old controls go, put back into the new ones (the control of the same kind and
// name, else the one at the same place in the Tab order, else the container), so the next
// Tab goes on from there instead of the window's top. Nothing when the focus was elsewhere.
class FocusSpot {
public:
    explicit FocusSpot(QWidget *view);
    void restoreIn(QWidget *view) const;

private:
    QPointer<QWidget> m_container;
    QString m_identity;
    qsizetype m_nth = -1;   // among the controls of the same identity
    qsizetype m_index = -1; // among all controls
};

// The same for a view replaced by another: call before `from` goes.
void carryFocus(QWidget *from, QWidget *to);

// Puts `view` into `layout` in place of `old` (either may be null): the new one goes in first,
// so the page keeps its height and scroll position, and the focus moves across.
void replaceView(QLayout *layout, QWidget *old, QWidget *view);

} // namespace qm::ui
