#include "ui/tall_fill.h"
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace qm::ui {

namespace {
constexpr int kBandRows = 64; // below the rows at which the engine goes parallel
} // namespace

void inTallBands(const QRectF &rect, const std::function<void(const QRectF &)> &paint)
{
    const qreal bottom = rect.bottom();
    for (qreal y = rect.top(); y < bottom; y += kBandRows)
        paint(QRectF(rect.left(), y, rect.width(), std::min<qreal>(kBandRows, bottom - y)));
}

void fillTall(QPainter &p, const QRectF &rect, const QColor &color)
{
    inTallBands(rect, [&](const QRectF &band) { p.fillRect(band, color); });
}

void fillVerticalPill(QPainter &p, const QRectF &rect, const QColor &color)
{
    const qreal r = rect.width() / 2;
    const int cap = int(std::ceil(r)); // the rows an end's arc crosses
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    if (rect.height() <= 4 * cap) {
        p.drawRoundedRect(rect, r, r);
        p.restore();
        return;
    }
    // Each end as the end of a short pill of the same width: the same outline where it
    // is drawn, clipped to the rows of its arc.
    const auto end = [&](qreal clipTop, qreal shapeTop) {
        p.save();
        p.setClipRect(QRectF(rect.left() - 1, clipTop, rect.width() + 2, cap + 1), Qt::IntersectClip);
        p.drawRoundedRect(QRectF(rect.left(), shapeTop, rect.width(), 4 * cap), r, r);
        p.restore();
    };
    end(rect.top() - 1, rect.top());
    end(rect.bottom() - cap, rect.bottom() - 4 * cap);
    p.restore();
    fillTall(p, QRectF(rect.left(), rect.top() + cap, rect.width(), rect.height() - 2 * cap), color);
}

} // namespace qm::ui
