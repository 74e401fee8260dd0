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
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    render(&image);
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
