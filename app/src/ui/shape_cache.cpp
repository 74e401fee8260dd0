/*
 * Looks the finished pixmap up in the application-wide QPixmapCache, runs the caller's drawing
 * only on a miss, and copies the result either way.
 */
#include "ui/shape_cache.h"
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

namespace qm::ui {

void paintCachedShape(QPainter &p, const QString &key, QSize size, const std::function<void(QPainter &)> &draw)
{
    if (size.isEmpty())
        return;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QString full = key + QStringLiteral("|%1x%2@%3").arg(size.width()).arg(size.height()).arg(dpr);
    QPixmap pixmap;
    if (!QPixmapCache::find(full, &pixmap)) {
        // Allocated in device pixels: 100x40 at ratio 1.5 becomes 150x60, and the ratio set next
        // keeps `draw` in logical units.
        pixmap = QPixmap(size * dpr);
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter q(&pixmap);
        q.setRenderHint(QPainter::Antialiasing);
        draw(q);
        q.end();
        QPixmapCache::insert(full, pixmap);
    }
    p.drawPixmap(0, 0, pixmap);
}

} // namespace qm::ui
