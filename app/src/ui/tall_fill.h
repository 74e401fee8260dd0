#pragma once
#include <QRectF>

class QColor;
class QPainter;

namespace qm::ui {

// Fills `rect` (whole pixels) with a translucent `color`, band by band. Qt's raster engine
// hands a blend of about a hundred rows or more to its thread pool; for a strip a few
// pixels wide, waking the pool costs many times the blend itself. Same pixels as one fill.
void fillTall(QPainter &p, const QRectF &rect, const QColor &color);

// A vertical pill (a scroll bar's thumb): an antialiased rounded rectangle as wide as its
// ends are round, `rect` on whole pixels. Only its round ends are rasterised; the rows
// between are the same pixels as the whole shape's, filled by fillTall.
void fillVerticalPill(QPainter &p, const QRectF &rect, const QColor &color);

} // namespace qm::ui
