#include "ui/brand/brand_mark.h"
#include "ui/assets.h"
#include "ui/blur.h"
#include "ui/glow_layer.h"
#include <QCoreApplication>
#include <QHash>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <future>

namespace qm::ui {

namespace brand {

void paintMark(QPainter &p, const QRectF &r)
{
    const qreal s = r.width();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(r.topLeft(), r.bottomRight());
    bg.setColorAt(0, QColor::fromRgba(0xFFD4FF5C));
    bg.setColorAt(0.55, QColor::fromRgba(0xFFA6F04A));
    bg.setColorAt(1, QColor::fromRgba(0xFF3FD6A0));
    p.fillRect(r, bg);
    // A soft light from the top edge.
    QLinearGradient gloss(r.topLeft(), QPointF(r.left(), r.top() + s * 0.55));
    gloss.setColorAt(0, QColor(255, 255, 255, 70));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(r, gloss);

    const QColor ink = QColor::fromRgba(0xFF0A1020);
    const QPointF c = r.topLeft() + QPointF(s * 0.46, s * 0.46);
    const qreal ringR = s * 0.235;
    p.setPen(QPen(ink, s * 0.115, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, ringR, ringR);

    // The quill: a tapered leaf from the ring's centre out past its lower right.
    const QPointF a = c + QPointF(s * 0.02, s * 0.02);
    const QPointF b = r.topLeft() + QPointF(s * 0.83, s * 0.83);
    const QPointF mid = (a + b) / 2;
    const QPointF dir = (b - a) / std::hypot(b.x() - a.x(), b.y() - a.y());
    const QPointF normal(-dir.y(), dir.x());
    QPainterPath leaf(a);
    leaf.quadTo(mid + normal * s * 0.15, b);
    leaf.quadTo(mid - normal * s * 0.07, a);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(leaf);
    // The quill's shaft, a fine line through the leaf.
    p.setPen(QPen(QColor::fromRgba(0xFFA6F04A), std::max<qreal>(0.6, s * 0.018), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a + dir * s * 0.08, b - dir * s * 0.06);
    p.restore();
}

namespace {

// The mark read and cut at `px` now, kept nowhere. Only QImage work: it runs on any thread.
QImage readCut(int px)
{
    QImage scaled;
    {
        // Read as the PNG it is: left to guess, the reader loads every image-format plugin
        // of the system to ask each whether it reads PNG, before the mark's first frame.
        QImageReader reader(assets::path(QStringLiteral("brand/brand-mark.png")), "png");
        reader.setAutoDetectImageFormat(false);
        QImage source = reader.read();
        if (source.isNull()) {
            source = QImage(256, 256, QImage::Format_ARGB32_Premultiplied);
            source.fill(Qt::transparent);
            QPainter p(&source);
            paintMark(p, QRectF(0, 0, 256, 256));
        }
        scaled = source.scaled(px, px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Cut once: a mark over an animation is painted on every frame, and an antialiased clip
    // path is the costly part of it.
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, px, px), 0.24 * px, 0.24 * px);
    p.setClipPath(clip);
    p.drawImage(QRectF(0, 0, px, px), scaled);
    p.end();
    return image;
}

struct Preloaded {
    int px = 0;
    std::future<QImage> image;
};

Preloaded &preloaded()
{
    static Preloaded p;
    return p;
}

} // namespace

void preloadMark(int px)
{
    Preloaded &p = preloaded();
    if (px <= 0 || p.image.valid())
        return;
    p.px = px;
    p.image = std::async(std::launch::async, [px] { return readCut(px); });
    // Not left running into the application's teardown when nothing painted the mark.
    qAddPostRoutine([] {
        if (preloaded().image.valid())
            preloaded().image.wait();
    });
}

QImage cutMark(int px)
{
    static QHash<int, QImage> cut;
    if (px <= 0)
        return {};
    if (const auto it = cut.constFind(px); it != cut.constEnd())
        return *it;
    Preloaded &p = preloaded();
    const QImage image = p.image.valid() && p.px == px ? p.image.get() : readCut(px);
    cut.insert(px, image);
    return image;
}

} // namespace brand

BrandMark::BrandMark(qreal size, QWidget *parent) : KitWidget(parent), m_size(size)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize BrandMark::sizeHint() const
{
    const int s = int(std::ceil(m_size));
    return {s, s};
}

void BrandMark::setGlow(bool glow)
{
    m_glow = glow;
    updateGlow();
}

void BrandMark::resizeEvent(QResizeEvent *e)
{
    KitWidget::resizeEvent(e);
    updateGlow();
}

void BrandMark::updateGlow()
{
    if (!m_glow) {
        if (m_layer)
            m_layer->clear();
        return;
    }
    if (!m_layer)
        m_layer = new GlowLayer(this);
    QPointF offset;
    const QImage img = blur::roundedRect(QSizeF(m_size, m_size), 0.24 * m_size, blur::sigmaOfRadius(0.4 * m_size),
                                         ColorAlpha::op(QColor::fromRgba(0xFFA6F04A), 0.55), devicePixelRatioF(), &offset);
    m_layer->setImage(img, offset + QPointF(0, 0.15 * m_size));
}

void BrandMark::paintEvent(QPaintEvent *)
{
    const qreal dpr = devicePixelRatioF();
    QImage mark = brand::cutMark(int(std::ceil(m_size * dpr)));
    mark.setDevicePixelRatio(dpr);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, m_size, m_size), mark);
}

} // namespace qm::ui
