#include "ui/brand/orb.h"
#include "ui/brand/brand_mark.h"
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QTimerEvent>
#include <cmath>
#include <numbers>

namespace qm::ui {

namespace {
constexpr qreal kArcTurnMs = 9000;
constexpr qreal kRingTurnMs = 60000;
constexpr qreal kArcRadius = 0.39;  // of the size
constexpr qreal kRingRadius = 0.47; // of the size
constexpr qreal kArcWidth = 2.5;
constexpr qreal kArcSweep = 0.84 * 180; // degrees, clockwise from the right-hand point

// The ring of pixels `radius` ± `margin` around the orb's middle: outside it a turned layer
// is clear.
QRegion annulus(const QRect &square, qreal radius, qreal margin)
{
    const QPointF c = QRectF(square).center();
    const auto disc = [&c](qreal r) { return QRegion(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r).toAlignedRect(), QRegion::Ellipse); };
    return disc(radius + margin) - disc(std::max<qreal>(0, radius - margin));
}
// The rectangles of `area` that reach into `bounds`, whole: the smoothed drawing of a turned
// image steps along each span from its start, so a span cut short would shift its pixels.
QRegion rectsTouching(const QRegion &area, const QRect &bounds)
{
    std::vector<QRect> kept;
    for (const QRect &r : area)
        if (r.intersects(bounds))
            kept.push_back(r);
    QRegion part;
    part.setRects(kept.data(), int(kept.size()));
    return part;
}
} // namespace

Orb::Orb(qreal size, QWidget *parent) : KitWidget(parent), m_size(size)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // It paints the page's background under its halo: nothing behind it is repainted.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_mark = new BrandMark(0.3 * size, this);
    m_mark->setGlow(false);
    const int markPx = m_mark->width();
    m_mark->move((width() - markPx) / 2, (height() - markPx) / 2);
    // The square inside the arc's inner edge (and a pixel for smoothing) holds the core and
    // the mark, which never change.
    const qreal inner = (kArcRadius * size - kArcWidth / 2 - 1) / std::numbers::sqrt2;
    const QPoint c(width() / 2, height() / 2);
    const int half = std::max(0, int(std::floor(inner)));
    m_band = QRegion(rect()) - QRegion(c.x() - half, c.y() - half, 2 * half, 2 * half);
}

void Orb::cutRows(qreal dpr)
{
    // Where each turned layer has pixels, with room for the pen, its cap and the smoothing:
    // only there is a layer drawn turned, a tenth of the band.
    const QRegion ringArea = annulus(rect(), kRingRadius * m_size, 3);
    const QRegion arcArea = annulus(rect(), kArcRadius * m_size, kArcWidth + 2);
    // The raster engine hands a drawing of more than about a hundred spans to its thread
    // pool; for a square this small the wake-ups cost more than the drawing, so it is drawn
    // in bands of 32 lines (two spans a line where the band passes the still middle). Each
    // band's share of the layers' areas is cut once: clipping to a whole ring each time
    // cost more than the drawing.
    m_rows.clear();
    m_rowsDpr = dpr;
    const qreal band = 32 / dpr;
    for (qreal top = 0; top < height(); top += band) {
        const QRect rows = QRectF(0, top, width(), band).toAlignedRect() & rect();
        m_rows.push_back({rows, ringArea & rows, arcArea & rows});
    }
}

Orb::~Orb() = default;

QSize Orb::sizeHint() const
{
    const int s = int(std::ceil(m_size));
    return {s, s};
}

int Orb::dashCount(qreal radius) { return int(std::floor(2 * std::numbers::pi * radius / 12)); }

bool Orb::isTurning() const { return m_frames.isActive(); }

qint64 Orb::now() const { return m_before + (m_frames.isActive() && m_clock.isValid() ? m_clock.elapsed() : 0); }

void Orb::start()
{
    if (m_frozen || isTurning())
        return;
    m_clock.start();
    // A frame every 40 ms turns the arc (at 240 px under 3 px a frame) smoothly to the eye
    // at a fraction of the screen's rate; a timer of its own, not the animation clock,
    // wakes the thread only for those frames.
    m_frames.start(kFrameMs, Qt::PreciseTimer, this);
}

void Orb::stop()
{
    if (!isTurning())
        return;
    m_before = now();
    m_frames.stop();
}

void Orb::showEvent(QShowEvent *e)
{
    KitWidget::showEvent(e);
    start();
}

void Orb::hideEvent(QHideEvent *e)
{
    KitWidget::hideEvent(e);
    stop();
}

void Orb::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != m_frames.timerId())
        return KitWidget::timerEvent(e);
    // Painted now: a posted update would wake the event loop a second time for each frame.
    repaint(m_band);
}

void Orb::freezeAt(qint64 ms)
{
    m_frozen = true;
    stop();
    m_before = ms;
    update();
}

void Orb::themeChanged()
{
    m_base = QImage();
    m_arc = QImage();
}

void Orb::makeLayers()
{
    const QPointF c(m_size / 2, m_size / 2);
    if (m_base.isNull()) {
        const qreal dpr = devicePixelRatioF();
        const int px = int(std::ceil(m_size * dpr));
        const AppTheme &t = th();
        // Opaque, so that drawing it is a copy of its rows.
        m_base = QImage(px, px, QImage::Format_RGB32);
        m_base.setDevicePixelRatio(dpr);
        m_base.fill(kit().pageBg);
        QPainter p(&m_base);
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient halo(c, m_size / 2);
        halo.setColorAt(0, ColorAlpha::op(t.violet, 0.55));
        halo.setColorAt(0.45, ColorAlpha::op(t.cyan, 0.25));
        halo.setColorAt(1, ColorAlpha::op(t.cyan, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(c, m_size / 2, m_size / 2);
        const qreal d = 0.56 * m_size;
        const QPointF focus = c + QPointF(-0.3 * d / 2, -0.4 * d / 2);
        QRadialGradient core(focus, 0.7 * d);
        core.setColorAt(0, QColor::fromRgba(0xFF1B2A5A));
        core.setColorAt(1, QColor::fromRgba(0xFF070B1A));
        p.setBrush(core);
        p.setPen(QPen(QColor(255, 255, 255, 0x1A), 1));
        p.drawEllipse(c, d / 2 - 0.5, d / 2 - 0.5);
    }
    auto canvas = [this] {
        const qreal dpr = devicePixelRatioF();
        const int px = int(std::ceil(m_size * dpr));
        QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        img.setDevicePixelRatio(dpr);
        return img;
    };
    if (m_ring.isNull()) {
        m_ring = canvas();
        QPainter p(&m_ring);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal r = kRingRadius * m_size;
        const int n = dashCount(r);
        p.setPen(QPen(QColor(255, 255, 255, 0x24), 1, Qt::SolidLine, Qt::FlatCap));
        const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
        const qreal spanDeg = 4.0 / r * 180.0 / std::numbers::pi;
        for (int i = 0; i < n; ++i) {
            // Clockwise from the right-hand point, as the canvas turns.
            const qreal startDeg = qreal(i) / n * 360.0;
            p.drawArc(box, int(std::lround(-startDeg * 16)), -int(std::lround(spanDeg * 16)));
        }
    }
    if (m_arc.isNull()) {
        m_arc = canvas();
        QPainter p(&m_arc);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme &t = th();
        const qreal r = kArcRadius * m_size;
        const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
        QLinearGradient g(box.topLeft(), box.bottomRight());
        g.setColorAt(0, t.cyan);
        g.setColorAt(0.5, t.accent);
        g.setColorAt(1, t.magenta);
        p.setPen(QPen(QBrush(g), kArcWidth, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(box, 0, -int(std::lround(kArcSweep * 16)));
    }
}

QRect Orb::arcBounds(qreal turns) const
{
    // The turned arc runs clockwise from `turns` of a circle over its sweep; its bounds are
    // those of the two ends and of every compass point between them, and the pen.
    const QPointF c(m_size / 2, m_size / 2);
    const qreal r = kArcRadius * m_size;
    const auto at = [&](qreal deg) {
        const qreal t = deg * std::numbers::pi / 180;
        return c + QPointF(r * std::cos(t), r * std::sin(t));
    };
    const qreal from = turns * 360;
    const qreal to = from + kArcSweep;
    QRectF box(at(from), QSizeF(0, 0));
    const auto take = [&box](QPointF q) {
        box.setLeft(std::min(box.left(), q.x()));
        box.setRight(std::max(box.right(), q.x()));
        box.setTop(std::min(box.top(), q.y()));
        box.setBottom(std::max(box.bottom(), q.y()));
    };
    take(at(to));
    for (qreal deg = std::ceil(from / 90) * 90; deg < to; deg += 90)
        take(at(deg));
    const qreal m = kArcWidth + 2; // as the arc's area
    return box.adjusted(-m, -m, m, m).toAlignedRect();
}

void Orb::paintEvent(QPaintEvent *e)
{
    makeLayers();
    const qint64 t = now();
    const qreal a = std::fmod(qreal(t), kArcTurnMs) / kArcTurnMs;
    const qreal b = std::fmod(qreal(t), kRingTurnMs) / kRingTurnMs;
    const QPointF c(m_size / 2, m_size / 2);
    const auto turn = [&c](qreal turns) { return QTransform::fromTranslate(c.x(), c.y()).rotate(turns * 360.0).translate(-c.x(), -c.y()); };
    const QTransform ringTurn = turn(-b); // anticlockwise, once a minute
    const QTransform arcTurn = turn(a);   // clockwise every 9 s
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The turned layers' own square edge is not smoothed (they are clear there), the images
    // themselves are.
    const auto turned = [&p](const QImage &img, const QTransform &how, const QRegion &area) {
        if (area.isEmpty())
            return;
        p.setClipRegion(area);
        p.setTransform(how);
        p.drawImage(QPointF(0, 0), img);
        p.resetTransform();
    };
    if (m_rowsDpr != devicePixelRatioF())
        cutRows(devicePixelRatioF());
    // The arc fills less than half its circle: where it is not, it is not drawn.
    const QRect arcNow = arcBounds(a);
    for (const Rows &r : m_rows) {
        if (!e->region().intersects(r.rows))
            continue;
        p.setClipRect(r.rows);
        p.drawImage(QPointF(0, 0), m_base);
        turned(m_ring, ringTurn, r.ring);
        if (r.rows.intersects(arcNow))
            turned(m_arc, arcTurn, rectsTouching(r.arc, arcNow));
    }
}

} // namespace qm::ui
