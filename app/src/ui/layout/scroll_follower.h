#pragma once
#include <QObject>
#include <QPointer>
#include <QScrollArea>
#include <functional>

namespace qm::ui {

// The scroll area a virtual view lies in, followed for the view: `onViewportResize` runs when
// the area's viewport changes size, `onScroll` when its scroll bar moves. The view calls
// find() when it may have been put into another page (shown, arranged), and the area is
// looked up again among its parents.
class ScrollFollower : public QObject {
public:
    ScrollFollower(QWidget *view, std::function<void()> onViewportResize, std::function<void()> onScroll);

    void find();
    QScrollArea *area() const { return m_area; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_view;
    std::function<void()> m_onViewportResize;
    std::function<void()> m_onScroll;
    QPointer<QScrollArea> m_area;
    // Kept apart from the area: while the area is being destroyed, its viewport still gets
    // events (a leave, a hide), and the area must not be called then.
    QPointer<QWidget> m_viewport;
    QMetaObject::Connection m_scrolled;
};

} // namespace qm::ui
