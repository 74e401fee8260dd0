#include "ui/layout/spinner.h"
#include <QPainter>
#include <QTimer>

namespace qm::screens {

Spinner::Spinner(QWidget *parent) : ui::KitWidget(parent)
{
    setFixedSize(14, 14);
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
    timer->start(80);
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(th().primary, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(2, 2, 10, 10), -m_angle * 16, 270 * 16);
}

} // namespace qm::screens
