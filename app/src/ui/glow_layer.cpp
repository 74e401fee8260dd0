/*
 * Keeps a shadow or glow placed behind its target while the target moves, resizes, hides or
 * changes parent. Setting an image or patch, and each watched event, lead to follow(), which picks
 * the host, renews the event filters, computes the geometry and stacks the layer. Painting then
 * adds back the fraction of the offset that the integer geometry dropped. Image and patch exclude
 * each other: setting one clears the other, and with neither the layer stays hidden.
 */
#include "ui/glow_layer.h"
#include "ui/kit_widget.h"
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace qm::ui {

GlowLayer::GlowLayer(QWidget *target) : QWidget(hostFor(target)), m_target(target)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // The host owns the layer, not the target, so the target's end has to remove it explicitly.
    if (target)
        connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

QWidget *GlowLayer::hostFor(QWidget *target)
{
    if (!target)
        return nullptr;
    QWidget *p = target->parentWidget();
    while (p) {
        const auto *kit = qobject_cast<const KitWidget *>(p);
        const QWidget *up = p->parentWidget();
        const bool scrollContent = up && up->objectName() == QLatin1String("qt_scrollarea_viewport");
        // The content of a scroll area counts as a host so that the glow scrolls along with it.
        // The topmost ancestor is the last resort, so a target with a parent gets a host.
        if ((kit && kit->paintsSurface()) || p->autoFillBackground() || p->isWindow() || scrollContent || !up)
            return p;
        p = p->parentWidget();
    }
    return nullptr;
}

// Watches the target and the containers between it and the host, since moving any of them shifts
// the target inside the host without a Move event on the target itself. Comparing with the old
// list removes filters from widgets that left the chain and installs them only on new ones.
void GlowLayer::watchChain()
{
    QList<QPointer<QWidget>> chain;
    for (QWidget *w = m_target; w && w != parentWidget(); w = w->parentWidget())
        chain.append(w);
    for (const auto &w : std::as_const(m_watched))
        if (w && !chain.contains(w))
            w->removeEventFilter(this);
    for (const auto &w : std::as_const(chain))
        if (!m_watched.contains(w))
            w->installEventFilter(this);
    m_watched = chain;
}

QRect GlowLayer::targetRect() const
{
    if (!m_target || !parentWidget())
        return {};
    return QRect(m_target->mapTo(parentWidget(), QPoint(0, 0)), m_target->size());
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

void GlowLayer::setClipOut(qreal radius)
{
    m_clipOutRadius = radius;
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
    QWidget *host = hostFor(m_target);
    // setParent() also hides the widget; the setVisible() at the end of follow() brings it back.
    if (parentWidget() != host)
        setParent(host);
    watchChain();
    if (!parentWidget() || (m_image.isNull() && m_patch.isNull())) {
        hide();
        return;
    }
    const QRect target = targetRect();
    if (!m_patch.isNull()) {
        // One pixel more than the margin on each side, and another at the right and bottom for the
        // fractional shift. A margin of 24 gives m = 25, so a 100 px wide target gets a 151 px
        // wide layer.
        const int m = int(std::ceil(m_patch.margin)) + 1;
        const QRect shape = target.translated(int(std::floor(m_offset.x())), int(std::floor(m_offset.y())));
        setGeometry(shape.adjusted(-m, -m, m + 1, m + 1));
    } else {
        const QSizeF logical = m_image.deviceIndependentSize();
        const QPoint at = target.topLeft() + QPoint(int(std::floor(m_offset.x())), int(std::floor(m_offset.y())));
        setGeometry(QRect(at, QSize(int(std::ceil(logical.width())) + 1, int(std::ceil(logical.height())) + 1)));
    }
    // Right below the branch of the host that holds the target.
    QWidget *branch = m_target;
    // stackUnder() works only between siblings, so climb from the target to the host's direct
    // child.
    while (branch && branch->parentWidget() != parentWidget())
        branch = branch->parentWidget();
    if (branch)
        stackUnder(branch);
    // Relative to the host: the layer keeps the right state even while the whole page is hidden,
    // and appears with it.
    setVisible(m_target->isVisibleTo(parentWidget()));
}

bool GlowLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (m_watched.contains(qobject_cast<QWidget *>(watched))) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange: follow(); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void GlowLayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setOpacity(m_opacity);
    if (m_clipOutRadius >= 0 && m_target) {
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        QPainterPath box;
        // targetRect() is in host coordinates; subtracting the layer's position brings it into the
        // painter's.
        box.addRoundedRect(QRectF(targetRect().translated(-pos())), m_clipOutRadius, m_clipOutRadius);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(outside.subtracted(box));
    }
    if (!m_patch.isNull()) {
        const int m = int(std::ceil(m_patch.margin)) + 1;
        // An offset of -10.5 was floored to -11 for the geometry; the remaining 0.5 is added here,
        // so the shape lands at -10.5.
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
