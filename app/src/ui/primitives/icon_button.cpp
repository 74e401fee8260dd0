/*
 * Paints a round icon button and turns a mouse click, Space, Return or Enter into one call of the
 * stored handler. Mouse release and keys both go through accessiblePress, which assistive
 * technology uses too, so a change to what a press does belongs there. Hover, hold and focus only
 * decide the disc painted behind the icon.
 */
#include "ui/primitives/icon_button.h"
#include "ui/focus_ring.h"
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace qm::ui {

IconButton::IconButton(Icon icon, qreal iconSize, ColorRef color, Text tooltip, std::function<void()> onPressed, QWidget *parent)
    : KitWidget(parent),
      m_icon(std::move(icon)),
      m_iconSize(iconSize),
      m_color(std::move(color)),
      m_tooltip(std::move(tooltip)),
      m_onPressed(std::move(onPressed))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(m_tooltip.str());
}

IconButton *IconButton::setIcon(Icon icon)
{
    m_icon = std::move(icon);
    update();
    return this;
}

IconButton *IconButton::setTooltip(Text tooltip)
{
    m_tooltip = std::move(tooltip);
    languageChanged();
    return this;
}

IconButton *IconButton::setPadding(qreal padding)
{
    m_padding = padding;
    updateGeometry();
    return this;
}

void IconButton::languageChanged() { setToolTip(m_tooltip.str()); }

QSize IconButton::sizeHint() const
{
    // Rounded up so a fractional size is not cut off: an 18.5 icon with padding 8 needs 34.5 and
    // gets 35.
    const int s = int(std::ceil(m_iconSize + 2 * m_padding));
    return {s, s};
}

void IconButton::accessiblePress()
{
    if (m_onPressed) {
        // The handler may delete this button and m_onPressed with it, so a copy is run that
        // outlives the member.
        auto fn = m_onPressed;
        fn();
    }
}

void IconButton::mousePressEvent(QMouseEvent *e) { m_press.press(e, bool(m_onPressed)); }

void IconButton::mouseReleaseEvent(QMouseEvent *e)
{
    // A release outside the button is passed on as false, so dragging off can abandon a click.
    if (m_press.release(e, rect().contains(e->position().toPoint())))
        accessiblePress();
}

void IconButton::enterEvent(QEnterEvent *e)
{
    KitWidget::enterEvent(e);
    m_hover = true;
    update();
}

void IconButton::leaveEvent(QEvent *e)
{
    KitWidget::leaveEvent(e);
    m_hover = false;
    m_press.cancel();
    update();
}

void IconButton::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        accessiblePress();
        // Returning without the base call leaves the event accepted, so an enclosing widget does
        // not act on the same key.
        return;
    }
    KitWidget::keyPressEvent(e);
}

void IconButton::paintEvent(QPaintEvent *)
{
    const AppTheme &t = th();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hover || m_press.held() || hasFocus()) {
        p.setPen(Qt::NoPen);
        // A held button doubles the disc's opacity; hover and focus share the lighter one.
        p.setBrush(ColorAlpha::op(t.text, m_press.held() ? 0.12 : 0.06));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        if (hasFocus())
            paintFocusRing(&p, rect(), std::min(width(), height()) / 2.0, focusRingColor(t));
    }
    paintIcon(&p, rect(), m_icon, m_iconSize, m_color.resolveOr(t, t.textMuted));
}

} // namespace qm::ui
