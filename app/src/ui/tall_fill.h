#pragma once
#include <QRectF>
#include <functional>

class QColor;
class QPainter;

namespace qm::ui {

// Calls `paint` with each band of `rect` (whole pixels), top to bottom, each of fewer rows
// than Qt's raster engine hands to its thread pool, for what is not a plain colour (a
// stretched slice of an image).
void inTallBands(const QRectF &rect, const std::function<void(const QRectF &)> &paint);

// Fills `rect` (whole pixels) with a translucent `color`, band by band. Qt's raster engine
// hands a blend of about a hundred rows or more to its thread pool; for a strip a few
// pixels wide, waking the pool costs many times the blend itself. Same pixels as one fill.
void fillTall(QPainter &p, const QRectF &rect, const QColor &color);

// A vertical pill (a scroll bar's thumb): an antialiased rounded rectangle as wide as its
// ends are round, `rect` on whole pixels. Only its round ends are rasterised; the rows
// between are the same pixels as the whole shape's, filled by fillTall.
void fillVerticalPill(QPainter &p, const QRectF &rect, const QColor &color);

} // namespace qm::ui
