#include "engine/view.h"
#include <QImage>
#include <QPaintEvent>

namespace engine {

View::View(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Only a container: the pages inside take the keyboard, the view is no Tab stop.
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
}

void View::renderOffscreen()
{
    // Only the paint is wanted, which tells the first frame; its pixels are thrown away, so
    // one of them is enough (a whole window's image costs more than the frame it stands for).
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    render(&image, QPoint(), QRegion(0, 0, 1, 1));
}

void View::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!m_painted) {
        m_painted = true;
        // Told after the paint: listeners may resize or show the window.
        QMetaObject::invokeMethod(this, &View::firstFrame, Qt::QueuedConnection);
    }
}

} // namespace engine
