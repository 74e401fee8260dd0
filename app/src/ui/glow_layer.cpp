#include "ui/glow_layer.h"
#include <QEvent>
#include <QPainter>
#include <cmath>

namespace qm::ui {

GlowLayer::GlowLayer(QWidget *target) : QWidget(target ? target->parentWidget() : nullptr), m_target(target)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    if (target) {
        target->installEventFilter(this);
        connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    }
    follow();
}

void GlowLayer::setImage(const QImage &image, const QPointF &offset)
{
    m_patch = {};
    m_image = image;
    m_offset = offset;
    follow();
    update();
}

void GlowLayer::setPatch(const blur::NinePatch &patch, const QPointF &offset)
{
    m_image = QImage();
    m_patch = patch;
    m_offset = offset;
    follow();
    update();
}

void GlowLayer::setLayerOpacity(qreal opacity)
{
    if (qFuzzyCompare(opacity, m_opacity))
        return;
    m_opacity = opacity;
    update();
}

void GlowLayer::clear()
{
    m_image = QImage();
    m_patch = {};
    hide();
}

void GlowLayer::follow()
{
    if (!m_target) {
        hide();
        return;
    }
    if (parentWidget() != m_target->parentWidget()) {
        setParent(m_target->parentWidget());
    }
    if (!parentWidget() || (m_image.isNull() && m_patch.isNull())) {
        hide();
        return;
    }
    if (!m_patch.isNull()) {
        const int m = int(std::ceil(m_patch.margin)) + 1;
        const QRect shape = m_target->geometry().translated(int(std::floor(m_offset.x())), int(std::floor(m_offset.y())));
        setGeometry(shape.adjusted(-m, -m, m + 1, m + 1));
    } else {
        const QSizeF logical = m_image.deviceIndependentSize();
        const QPoint at = m_target->pos() + QPoint(int(std::floor(m_offset.x())), int(std::floor(m_offset.y())));
        setGeometry(QRect(at, QSize(int(std::ceil(logical.width())) + 1, int(std::ceil(logical.height())) + 1)));
    }
    stackUnder(m_target);
    setVisible(m_target->isVisibleTo(parentWidget()));
}

bool GlowLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GlowLayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setOpacity(m_opacity);
    if (!m_patch.isNull()) {
        const int m = int(std::ceil(m_patch.margin)) + 1;
        const QPointF frac(m_offset.x() - std::floor(m_offset.x()), m_offset.y() - std::floor(m_offset.y()));
        const QRectF shape(QPointF(m, m) + frac, QSizeF(m_target ? m_target->size() : QSize()));
        blur::paintPatch(p, m_patch, shape);
        return;
    }
    if (m_image.isNull())
        return;
    const QPointF frac(m_offset.x() - std::floor(m_offset.x()), m_offset.y() - std::floor(m_offset.y()));
    p.drawImage(frac, m_image);
}

} // namespace qm::ui
