/*
 * Walks up from the view to the nearest enclosing scroll area and hooks its viewport's resizes and
 * its vertical scroll bar, swapping both hooks only when a later find() meets another area.
 */
#include "ui/layout/scroll_follower.h"
#include <QEvent>
#include <QScrollBar>

namespace qm::ui {

ScrollFollower::ScrollFollower(QWidget *view, std::function<void()> onViewportResize, std::function<void()> onScroll)
    : m_view(view), m_onViewportResize(std::move(onViewportResize)), m_onScroll(std::move(onScroll))
{
}

void ScrollFollower::find()
{
    QScrollArea *area = nullptr;
    for (QWidget *p = m_view->parentWidget(); p && !area; p = p->parentWidget())
        area = qobject_cast<QScrollArea *>(p);
    if (area == m_area)
        return;
    // Both hooks on the old area go first, or its scrolling and resizing would still call the view
    // after a move.
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    disconnect(m_scrolled);
    m_area = area;
    m_viewport = area ? area->viewport() : nullptr;
    if (m_area) {
        m_viewport->installEventFilter(this);
        m_scrolled = connect(m_area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_onScroll(); });
    }
}

bool ScrollFollower::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == m_viewport)
        m_onViewportResize();
    return QObject::eventFilter(watched, event);
}

} // namespace qm::ui
