/*
 * Draws the keyboard focus ring and keeps it over controls that don't paint one themselves.
 * Attaching a layer installs an event filter on the target; focus, geometry, visibility and parent
 * changes then run one function that places the layer and shows or hides it, and painting reads
 * the current theme colour. The layer has no focus or mouse handling of its own.
 */
#include "ui/focus_ring.h"
#include <QEvent>
#include <QPainter>
#include <QPen>
#include <cmath>

namespace qm::ui {

QColor focusRingColor(const AppTheme &t) { return t.cyan; }

void paintFocusRing(QPainter *p, const QRectF &rect, qreal radius, const QColor &color)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setOpacity(1);
    p->setPen(QPen(color, 2));
    p->setBrush(Qt::NoBrush);
    // The 2 px pen is centred on the path, so insetting by 2 puts the stroke between 1 and 3 px
    // inside the edge. The radius shrinks equally to keep the corners concentric: 12 becomes 10,
    // and 1 becomes 0.
    const QRectF r = rect.adjusted(2, 2, -2, -2);
    const qreal rr = std::max<qreal>(0, radius - 2);
    p->drawRoundedRect(r, rr, rr);
    p->restore();
}

qreal contrastRatio(const QColor &a, const QColor &b)
{
    const auto channel = [](qreal c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const auto luminance = [&](const QColor &c) {
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const qreal la = luminance(a), lb = luminance(b);
    // White against black gives (1 + 0.05) / (0 + 0.05) = 21; taking max and min makes the
    // argument order irrelevant.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void FocusRingLayer::attach(QWidget *target, qreal radius, int outset) { new FocusRingLayer(target, radius, outset); }

FocusRingLayer::FocusRingLayer(QWidget *target, qreal radius, int outset)
    : KitWidget(outset ? target->parentWidget() : target), m_target(target), m_radius(radius), m_outset(outset)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    target->installEventFilter(this);
    // With an outset the layer belongs to the target's parent, so deleting the target alone would
    // leave it behind.
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
}

void FocusRingLayer::follow()
{
    if (!m_target)
        return;
    // The outset layer must stay a sibling of the target, because geometry() is in the parent's
    // coordinates.
    if (m_outset && parentWidget() != m_target->parentWidget()) {
        setParent(m_target->parentWidget());
        hide();
    }
    const QRect r = m_outset ? m_target->geometry() : m_target->rect();
    setGeometry(r.adjusted(-m_outset, -m_outset, m_outset, m_outset));
    // A layer without a parent would open as a window of its own, hence the last condition.
    const bool shown = m_target->hasFocus() && m_target->isVisible() && parentWidget();
    setVisible(shown);
    if (shown)
        raise();
}

bool FocusRingLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange: follow(); break;
        default: break;
        }
    }
    return KitWidget::eventFilter(watched, event);
}

void FocusRingLayer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintFocusRing(&p, rect(), m_radius + m_outset, focusRingColor(th()));
}

} // namespace qm::ui
