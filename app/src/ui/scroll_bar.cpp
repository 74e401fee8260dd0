/*
 * Replaces a scroll area's bars with slim ones that paint only a translucent thumb, without track
 * or arrows. Scrolling, dragging and thumb geometry stay with QScrollBar and the style; this code
 * changes just the painting and the preferred size.
 */
#include "ui/scroll_bar.h"
#include "core/theme.h"
#include "ui/tall_fill.h"
#include <QAbstractScrollArea>
#include <QFrame>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace qm::ui {

KitScrollBar::KitScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent)
{
    // QScrollBar claims to paint its whole area. This one does not, so Qt must draw what lies
    // behind it first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QSize KitScrollBar::sizeHint() const { return orientation() == Qt::Vertical ? QSize(10, 100) : QSize(100, 10); }

void KitScrollBar::dress(QAbstractScrollArea *area)
{
    area->setFrameShape(QFrame::NoFrame);
    // The area deletes the bar it had, so dress it before keeping pointers or connections to its
    // bars.
    area->setVerticalScrollBar(new KitScrollBar(Qt::Vertical, area));
    area->setHorizontalScrollBar(new KitScrollBar(Qt::Horizontal, area));
    area->viewport()->setAutoFillBackground(false);
    area->setAutoFillBackground(false);
}

void KitScrollBar::enterEvent(QEnterEvent *e)
{
    QScrollBar::enterEvent(e);
    m_hover = true;
    update();
}

void KitScrollBar::leaveEvent(QEvent *e)
{
    QScrollBar::leaveEvent(e);
    m_hover = false;
    update();
}

void KitScrollBar::paintEvent(QPaintEvent *)
{
    // With nothing to scroll the bar stays blank.
    if (maximum() <= minimum())
        return;
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    // The style's own slider rectangle, so dragging matches what is drawn.
    const QRect slider = style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
    // A drag keeps the thumb thick even when the pointer leaves the bar. In a 10 px wide bar it
    // grows from x 4 to x 2, and its right edge stays at 8.
    const qreal thick = m_hover || isSliderDown() ? 6 : 4;
    QRectF thumb;
    if (orientation() == Qt::Vertical)
        thumb = QRectF(width() - thick - 2, slider.top() + 2, thick, slider.height() - 4);
    else
        thumb = QRectF(slider.left() + 2, height() - thick - 2, slider.width() - 4, thick);
    const AppTheme &t = ThemeX::th(this);
    QPainter p(this);
    const QColor ink = ColorAlpha::op(t.textMuted, m_hover || isSliderDown() ? 0.55 : 0.35);
    if (orientation() == Qt::Vertical) {
        fillVerticalPill(p, thumb, ink); // a page-tall thumb is hundreds of rows
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(thumb, thick / 2, thick / 2);
}

} // namespace qm::ui
