/*
 * Renders soft shadows as images and draws them. shape() has a white mask painted, blurs its
 * alpha, lays the colour through it and keeps the result in a cache shared by the whole process,
 * so calls have to come from one thread at a time. paintPatch() asks shape() for a small tile and
 * cuts it in nine, so that rectangles of many sizes share one cached image.
 */
#include "ui/blur.h"
#include <QCache>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace qm::ui::blur {

qreal sigmaOfRadius(qreal blurRadius) { return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0; }

namespace {

// Box widths whose three passes approximate a Gaussian of sigma.
std::array<int, 3> boxes(qreal sigma)
{
    // Sigma 2 gives an ideal width of sqrt(17) = 4.12, so wl is 3 and wu is 5; mIdeal is 1.5, m
    // rounds to 2, and the passes are 3, 3 and 5 wide.
    const qreal ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int wl = int(std::floor(ideal));
    // Widths stay odd so that a box has a middle pixel and (box - 1) / 2 is its exact reach.
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const qreal mIdeal = (12 * sigma * sigma - 3 * wl * wl - 4 * 3 * wl - 3 * 3) / (-4.0 * wl - 4);
    const int m = int(std::lround(mIdeal));
    std::array<int, 3> out{};
    for (int i = 0; i < 3; ++i)
        out[i] = i < m ? wl : wu;
    return out;
}

// Keeps a running sum, so the cost per pixel does not grow with r. `src` and `dst` must be
// different buffers, since the sum still reads pixels behind the one being written. Pixels outside
// the image count as 0, which fades the edges.
void boxPass(const std::vector<float> &src, std::vector<float> &dst, int w, int h, int r, bool horizontal)
{
    const int n = horizontal ? w : h;
    const int lines = horizontal ? h : w;
    const float scale = 1.0f / float(2 * r + 1);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float {
            if (i < 0 || i >= n)
                return 0.0f;
            return horizontal ? src[size_t(l) * w + i] : src[size_t(i) * w + l];
        };
        float acc = 0;
        for (int i = -r; i <= r; ++i)
            acc += at(i);
        for (int i = 0; i < n; ++i) {
            const size_t idx = horizontal ? size_t(l) * w + i : size_t(i) * w + l;
            dst[idx] = acc * scale;
            // Slides the window one pixel: with r = 1, going from i = 0 to 1 adds pixel 2 and
            // drops pixel -1.
            acc += at(i + r + 1) - at(i - r);
        }
    }
}

QCache<QString, QImage> &cache()
{
    // The limit is in bytes, because shape() inserts each image at its size in bytes.
    static QCache<QString, QImage> c(48 * 1024 * 1024);
    return c;
}

} // namespace

void blurAlpha(QImage &image, qreal sigma)
{
    // Up to 0.3 all three boxes would be 1 wide and change nothing, so the image keeps even its
    // format.
    if (sigma <= 0.3 || image.isNull())
        return;
    const bool alpha8 = image.format() == QImage::Format_Alpha8;
    if (!alpha8 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    std::vector<float> a(size_t(w) * h), b(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < w; ++x)
            a[size_t(y) * w + x] = alpha8 ? line[x] : qAlpha(reinterpret_cast<const QRgb *>(line)[x]);
    }
    // Each round goes across into `b` and back down into `a`, so the result is in `a` after every
    // box.
    for (int box : boxes(sigma)) {
        const int r = (box - 1) / 2;
        boxPass(a, b, w, h, r, true);
        boxPass(b, a, w, h, r, false);
    }
    // A colour image comes back as premultiplied white at the blurred alpha; its own colours are
    // not kept.
    for (int y = 0; y < h; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // Rounding in the running float sums can end slightly outside 0 to 255, which would
            // wrap in a uchar.
            const int v = std::clamp(int(std::lround(a[size_t(y) * w + x])), 0, 255);
            if (alpha8)
                line[x] = uchar(v);
            else
                reinterpret_cast<QRgb *>(line)[x] = qRgba(v, v, v, v);
        }
    }
}

QImage shape(const QString &key, const QSizeF &size, qreal sigma, const QColor &color, qreal dpr,
             const std::function<void(QPainter &)> &draw, QPointF *offset)
{
    const qreal margin = std::ceil(3 * sigma);
    // Set before the cache is asked, so that a hit and an empty result give the offset too.
    if (offset)
        *offset = QPointF(-margin, -margin);
    // `draw` itself is not part of the key: whatever it varies besides the size must be in the
    // caller's `key`, as the radius is in roundedRect().
    const QString full =
        QStringLiteral("%1|%2x%3|%4|%5|%6").arg(key).arg(size.width()).arg(size.height()).arg(sigma).arg(color.rgba(), 0, 16).arg(dpr);
    if (QImage *hit = cache().object(full))
        return *hit;
    const QSize px(int(std::ceil((size.width() + 2 * margin) * dpr)), int(std::ceil((size.height() + 2 * margin) * dpr)));
    if (px.isEmpty())
        return {};
    QImage mask(px, QImage::Format_Alpha8);
    mask.fill(0);
    {
        // The painter's scope ends before the blur touches the mask's pixels.
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.translate(margin, margin);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        draw(p);
    }
    // The mask is in device pixels: a sigma of 4 at a ratio of 2 blurs by 8.
    blurAlpha(mask, sigma * dpr);
    QImage out(px, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        p.drawImage(0, 0, mask);
        // SourceIn keeps the colour only as far as the mask is opaque, which tints the shadow.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(out.rect(), color);
    }
    // Set only after painting, which works in device pixels; a ratio set earlier would scale it.
    out.setDevicePixelRatio(dpr);
    // The cache owns its copy and deletes it at once if it exceeds the whole limit, so `out` is
    // returned and not the cached pointer.
    cache().insert(full, new QImage(out), int(out.sizeInBytes()));
    return out;
}

QImage roundedRect(const QSizeF &size, qreal radius, qreal sigma, const QColor &color, qreal dpr, QPointF *offset)
{
    return shape(
        QStringLiteral("rr%1").arg(radius), size, sigma, color, dpr,
        [&](QPainter &p) { p.drawRoundedRect(QRectF(QPointF(0, 0), size), radius, radius); }, offset);
}

// Draws nothing yet. The margin must be computed as in shape(), because paintPatch() places the
// tile's cuts by it.
NinePatch roundedRectPatch(qreal radius, qreal sigma, const QColor &color, qreal dpr)
{
    NinePatch patch;
    patch.radius = radius;
    patch.sigma = sigma;
    patch.color = color;
    patch.dpr = dpr;
    patch.margin = std::ceil(3 * sigma);
    return patch;
}

void paintPatch(QPainter &p, const NinePatch &patch, const QRectF &shape)
{
    if (patch.isNull() || shape.isEmpty())
        return;
    const qreal m = patch.margin;
    // Enough for two corners and one uniform pixel between them.
    const qreal inner = std::ceil(patch.radius + m);
    // Radius 12 and margin 9 give inner 21 and full 43; a side of 30.4 gets a tile of 31 instead,
    // cached for that length.
    const qreal full = 2 * inner + 1;
    const qreal tileW = shape.width() >= full ? full : std::ceil(shape.width());
    const qreal tileH = shape.height() >= full ? full : std::ceil(shape.height());
    const qreal r = patch.radius;
    QPointF offset;
    const QImage tile = blur::shape(
        QStringLiteral("patch%1").arg(r), QSizeF(tileW, tileH), patch.sigma, patch.color, patch.dpr,
        [&](QPainter &q) { q.drawRoundedRect(QRectF(0, 0, tileW, tileH), r, r); }, &offset);
    if (tile.isNull())
        return;
    const qreal dpr = tile.devicePixelRatio();
    const qreal tw = tile.width() / dpr;
    const qreal th = tile.height() / dpr;
    const QRectF out = shape.adjusted(-m, -m, m, m);
    // A side that fits the tile is drawn 1:1 (split in the middle); a longer one stretches
    // the uniform middle pixel.
    const qreal cx = tileW == full ? m + inner : tw / 2;
    const qreal cy = tileH == full ? m + inner : th / 2;
    // In that example, at a ratio of 1, the tile is 61 wide with its margins and is cut at 30 and
    // 31, leaving one pixel to stretch.
    const qreal sx[4] = {0, cx, tw - cx, tw};
    const qreal sy[4] = {0, cy, th - cy, th};
    const qreal tx[4] = {out.left(), out.left() + cx, out.right() - cx, out.right()};
    const qreal ty[4] = {out.top(), out.top() + cy, out.bottom() - cy, out.bottom()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF target(QPointF(tx[col], ty[row]), QPointF(tx[col + 1], ty[row + 1]));
            const QRectF source(QPointF(sx[col] * dpr, sy[row] * dpr), QPointF(sx[col + 1] * dpr, sy[row + 1] * dpr));
            // A side shorter than the full tile is cut twice at its middle, so its middle slice is
            // empty and skipped.
            if (target.width() > 0 && target.height() > 0 && source.width() > 0 && source.height() > 0)
                p.drawImage(target, tile, source);
        }
    }
}

} // namespace qm::ui::blur
