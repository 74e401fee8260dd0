/*
 * Wraps a child view in a focusable widget that runs a stored action. A mouse release that the
 * press tracker accepts, the Space and Enter keys and an assistive press all end in tap(), so they
 * behave alike.
 */
#include "ui/layout/tappable.h"
#include "ui/focus_ring.h"
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace qm::ui {

Tappable::Tappable(QWidget *child, Text name, std::function<void()> onTap, QWidget *parent)
    : KitWidget(parent), m_name(std::move(name)), m_onTap(std::move(onTap))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(m_name.str());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    FocusRingLayer::attach(this, 8);
}

void Tappable::setName(Text name)
{
    m_name = std::move(name);
    setToolTip(m_name.str());
    notifyAccessibleText();
}

void Tappable::tap()
{
    if (m_onTap) {
        auto fn = m_onTap; // the action may delete this widget
        fn();
    }
}

void Tappable::mousePressEvent(QMouseEvent *e) { m_press.press(e, true); }

void Tappable::mouseReleaseEvent(QMouseEvent *e)
{
    // The tracker is told whether the pointer is still inside, since the release also arrives here
    // after a drag out.
    if (m_press.release(e, rect().contains(e->position().toPoint())))
        tap();
}

void Tappable::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        tap();
        // Returns without the base handler, which would ignore the key and pass it on to the
        // parent.
        return;
    }
    KitWidget::keyPressEvent(e);
}

} // namespace qm::ui
