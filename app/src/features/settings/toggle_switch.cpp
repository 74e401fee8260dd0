/*
 * Draws a switch and reports clicks, key presses and accessibility presses without moving itself.
 * All three go through toggle, which passes the wanted position to the callback; the knob moves
 * only when the owner answers with setOn. setOn does not call the callback, so an owner may use it
 * inside one without a loop.
 */
#include "features/settings/toggle_switch.h"
#include "ui/focus_ring.h"
#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace qm::settings {

ToggleSwitch::ToggleSwitch(bool on, QString name, std::function<void(bool)> onChanged, QWidget *parent)
    : ui::KitWidget(parent), m_on(on), m_name(std::move(name)), m_onChanged(std::move(onChanged))
{
    setFixedSize(44, 26);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ToggleSwitch::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    update();
    // This names which state changed, not its new value, so checked is set when switching off too;
    // addAccessibleState supplies the value.
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void ToggleSwitch::toggle()
{
    const bool next = !m_on;
    if (m_onChanged) {
        // The copy keeps the callback alive even if the call destroys this switch; no member is
        // touched afterwards.
        auto fn = m_onChanged;
        fn(next);
    }
}

void ToggleSwitch::addAccessibleState(QAccessible::State &s) const
{
    s.checkable = true;
    s.checked = m_on;
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &t = th();
    if (!isEnabled())
        p.setOpacity(0.45);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(m_on ? Qt::NoPen : QPen(t.border, 1));
    p.setBrush(m_on ? t.primary : t.surface2);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // At 44 by 26 the track is 42 by 24 and the knob 18 wide. Its left edge is at 4 when off and
    // at 43 - 3 - 18 = 22 when on, so 3 stay clear at either end.
    const qreal d = track.height() - 6;
    const qreal x = m_on ? track.right() - 3 - d : track.left() + 3;
    p.setPen(Qt::NoPen);
    p.setBrush(m_on ? t.onPrimary : t.textMuted);
    p.drawEllipse(QRectF(x, track.top() + 3, d, d));
    if (hasFocus()) {
        ui::paintFocusRing(&p, QRectF(rect()).adjusted(-2, -2, 2, 2), height() / 2.0 + 2, ui::focusRingColor(t));
    }
}

void ToggleSwitch::changeEvent(QEvent *e)
{
    ui::KitWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Accepting the press keeps it from the parent row and lets the release arrive here.
void ToggleSwitch::mousePressEvent(QMouseEvent *e) { e->accept(); }

void ToggleSwitch::mouseReleaseEvent(QMouseEvent *e)
{
    // Letting go outside the switch cancels the click.
    if (rect().contains(e->position().toPoint()))
        toggle();
}

void ToggleSwitch::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        toggle();
    else
        ui::KitWidget::keyPressEvent(e);
}

} // namespace qm::settings
