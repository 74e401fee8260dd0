#pragma once
#include <QSize>
#include <QString>
#include <functional>

class QPainter;

namespace qm::ui {

// Paints a widget's antialiased background through a pixmap made once per look and kept
// in QPixmapCache, so that rows which scroll by or are refilled copy it instead of
// rasterising the outline on every paint. `key` names the look (shape and colours); the
// size and the device pixel ratio are added to it. `draw` paints in logical coordinates,
// (0, 0) at the top-left of `size`, with antialiasing on. The pixmap lands at (0, 0) of
// the painter's current transform.
void paintCachedShape(QPainter &p, const QString &key, QSize size, const std::function<void(QPainter &)> &draw);

} // namespace qm::ui
