/*
 * Draws a three-quarter arc that a timer turns by 30 degrees every 80 ms, from show until hide.
 */
#include "ui/layout/spinner.h"
#include <QPainter>
#include <QTimerEvent>

namespace qm::ui {

Spinner::Spinner(QWidget *parent) : KitWidget(parent) { setFixedSize(14, 14); }

void Spinner::showEvent(QShowEvent *) { m_turn.start(80, this); }

void Spinner::hideEvent(QHideEvent *) { m_turn.stop(); }

void Spinner::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_turn.timerId())
        return KitWidget::timerEvent(event);
    m_angle = (m_angle + 30) % 360;
    update();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(th().primary, 2, Qt::SolidLine, Qt::RoundCap));
    // drawArc counts sixteenths of a degree, anticlockwise; the minus sign makes the growing angle
    // turn clockwise.
    p.drawArc(QRectF(2, 2, 10, 10), -m_angle * 16, 270 * 16);
}

} // namespace qm::ui
