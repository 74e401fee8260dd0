/*
 * Swaps the view in a margin-free column through replaceView, recording the new view and its state
 * first, so code run by the swap already sees them.
 */
#include "ui/feedback/async_body.h"
#include "ui/focus_carry.h"

namespace qm::ui {

AsyncBodyBase::AsyncBodyBase(QWidget *parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void AsyncBodyBase::show(Showing what, QWidget *view)
{
    QWidget *old = m_current;
    m_current = view;
    m_showing = what;
    ui::replaceView(m_layout, old, view);
}

} // namespace qm::ui
