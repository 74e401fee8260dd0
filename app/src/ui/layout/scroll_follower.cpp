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
    if (m_area) {
        m_area->viewport()->removeEventFilter(this);
        disconnect(m_area->verticalScrollBar(), nullptr, this, nullptr);
    }
    m_area = area;
    if (m_area) {
        m_area->viewport()->installEventFilter(this);
        connect(m_area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_onScroll(); });
    }
}

bool ScrollFollower::eventFilter(QObject *watched, QEvent *event)
{
    if (m_area && watched == m_area->viewport() && event->type() == QEvent::Resize)
        m_onViewportResize();
    return QObject::eventFilter(watched, event);
}

} // namespace qm::ui
