#include "ui/layout/app_divider.h"
#include <QPainter>

namespace qm::ui {

AppDivider::AppDivider(qreal indent, QWidget *parent) : KitWidget(parent), m_indent(indent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AppDivider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(QRectF(m_indent, 0, width() - m_indent, 1), th().line);
}

// It takes the mouse: a page built on it holds its controls as children, and a widget
// transparent for the mouse hides its children from it too.
AuroraBackground::AuroraBackground(qreal intensity, QWidget *parent) : KitWidget(parent), m_intensity(intensity) {}

void AuroraBackground::paintEvent(QPaintEvent *)
{
    // Kept plain on purpose: the intensity does not shade the fill.
    QPainter p(this);
    p.fillRect(rect(), kit().pageBg);
}

} // namespace qm::ui
