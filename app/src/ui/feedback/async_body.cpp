#include "ui/feedback/async_body.h"

namespace qm::ui {

AsyncBodyBase::AsyncBodyBase(QWidget *parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void AsyncBodyBase::show(Showing what, QWidget *view)
{
    if (m_current) {
        m_layout->removeWidget(m_current);
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = view;
    m_showing = what;
    if (view)
        m_layout->addWidget(view);
}

} // namespace qm::ui
