#include "ui/layout/slot.h"
#include "ui/focus_carry.h"
#include <QVBoxLayout>

namespace qm::ui {

Slot::Slot(QWidget *view, QWidget *parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    set(view);
}

void Slot::set(QWidget *view)
{
    QWidget *old = m_view;
    m_view = view;
    replaceView(m_layout, old, view);
    // An empty slot takes no room in the page's column. One not yet on a page is not shown
    // by itself (it would open as a window of its own): the page shows it.
    if (view && isWindow())
        setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    else
        setVisible(view != nullptr);
}

} // namespace qm::ui
