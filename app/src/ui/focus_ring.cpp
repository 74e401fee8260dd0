#include "ui/focus_ring.h"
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
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace qm::ui
