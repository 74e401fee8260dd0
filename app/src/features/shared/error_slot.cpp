/*
 * Holds at most one error box: setError() discards the box shown before, and the widget is visible
 * only while it has a box.
 */
#include "features/shared/error_slot.h"
#include "ui/feedback/error_box.h"
#include <QVBoxLayout>

namespace qm::screens {

ErrorSlot::ErrorSlot(QString name, QWidget *parent) : QWidget(parent), m_name(std::move(name))
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    hide();
}

void ErrorSlot::setError(std::exception_ptr error)
{
    if (m_box) {
        layout()->removeWidget(m_box);
        m_box->hide();
        // Deleted later, so a call that comes from inside the box can still finish.
        m_box->deleteLater();
        m_box = nullptr;
    }
    if (error) {
        m_box = new ui::ErrorBox(error);
        m_box->setObjectName(m_name);
        layout()->addWidget(m_box);
    }
    setVisible(bool(error));
}

ui::ErrorBox *ErrorSlot::box() const { return m_box; }

} // namespace qm::screens
