#include "app_icon.h"
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <utility>

namespace host {

AppIconEngine::AppIconEngine(QString pattern, QList<int> sizes) : m_pattern(std::move(pattern)), m_sizes(std::move(sizes))
{
    std::sort(m_sizes.begin(), m_sizes.end());
}

int AppIconEngine::sourceSize(const QSize &wanted) const
{
    if (m_sizes.isEmpty())
        return 0;
    const int side = std::max(wanted.width(), wanted.height());
    const auto it = std::lower_bound(m_sizes.begin(), m_sizes.end(), side);
    return it == m_sizes.end() ? m_sizes.last() : *it;
}

QPixmap AppIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    const QSize side = actualSize(size, mode, state);
    if (side.isEmpty())
        return {};
    // Read as the PNG it is: left to guess, the reader loads every image-format plugin of
    // the system to ask each whether it reads PNG.
    const int source = sourceSize(size);
    QImageReader reader(m_pattern.arg(source), "png");
    reader.setAutoDetectImageFormat(false);
    if (side.width() != source)
        reader.setScaledSize(side);
    return QPixmap::fromImage(reader.read());
}

void AppIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap pm = pixmap(rect.size() * dpr, mode, state);
    pm.setDevicePixelRatio(dpr);
    painter->drawPixmap(rect, pm);
}

// Square, and never larger than the largest file: an icon is not blown up.
QSize AppIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    const int side = std::min({size.width(), size.height(), sourceSize(size)});
    return side > 0 ? QSize(side, side) : QSize();
}

QList<QSize> AppIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    QList<QSize> sizes;
    for (int s : m_sizes)
        sizes << QSize(s, s);
    return sizes;
}

QIconEngine *AppIconEngine::clone() const { return new AppIconEngine(m_pattern, m_sizes); }

QList<int> windowIconSizes() { return {16, 24, 32, 48, 64, 128}; }

QIcon applicationIcon() { return QIcon(new AppIconEngine(QStringLiteral(":/resources/icons/quillmor-%1.png"), windowIconSizes())); }

} // namespace host
