#pragma once
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>
#include <functional>

class QPainter;

namespace qm::ui::blur {

// Sigma of a shadow's blur radius, as the design values are written.
qreal sigmaOfRadius(qreal blurRadius);

// Blurs the alpha of an ARGB32 premultiplied or Alpha8 image in place (three box passes
// approximating a Gaussian of `sigma`, in the image's own pixels).
void blurAlpha(QImage &image, qreal sigma);

// A blurred, tinted image of a shape, made once per key and kept in a shared cache.
// `draw` paints the shape in opaque white in logical coordinates with (0, 0) at the
// shape's top-left; `size` is the shape's logical size. The result carries `dpr` and a
// margin of 3 sigma on every side; `offset` receives the logical position of the image's
// top-left relative to the shape's.
QImage shape(const QString &key, const QSizeF &size, qreal sigma, const QColor &color, qreal dpr,
             const std::function<void(QPainter &)> &draw, QPointF *offset);

// The common case: a rounded rectangle's shadow.
QImage roundedRect(const QSizeF &size, qreal radius, qreal sigma, const QColor &color, qreal dpr, QPointF *offset);

// A rounded rectangle's shadow for any size, as nine slices of one small blurred tile: the
// corners are kept, the edges and the middle stretched (they are uniform along the edge).
// Along a side shorter than the tile the tile is made to the shape's own length instead.
struct NinePatch {
    qreal radius = 0;
    qreal sigma = 0;
    QColor color;
    qreal dpr = 1;
    qreal margin = 0; // how far the shadow reaches out of the shape
    bool isNull() const { return !color.isValid(); }
};
NinePatch roundedRectPatch(qreal radius, qreal sigma, const QColor &color, qreal dpr);
// Paints the shadow of a shape whose rectangle is `shape` (the margin lies outside it).
void paintPatch(QPainter &p, const NinePatch &patch, const QRectF &shape);

} // namespace qm::ui::blur
