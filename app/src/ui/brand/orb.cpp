#include "ui/brand/orb.h"
#include "ui/brand/brand_mark.h"
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QVariantAnimation>
#include <cmath>
#include <numbers>

namespace qm::ui {

namespace {
constexpr qint64 kFrameMs = 33;
} // namespace

Orb::Orb(qreal size, QWidget *parent) : KitWidget(parent), m_size(size)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_mark = new BrandMark(0.3 * size, this);
    m_mark->setGlow(false);
    const int markPx = m_mark->width();
    m_mark->move((width() - markPx) / 2, (height() - markPx) / 2);
}

Orb::~Orb()
{
    // The arc's controller goes first, then the ring's.
    delete m_animA;
    m_animA = nullptr;
    delete m_animB;
    m_animB = nullptr;
}

QSize Orb::sizeHint() const
{
    const int s = int(std::ceil(m_size));
    return {s, s};
}

int Orb::dashCount(qreal radius) { return int(std::floor(2 * std::numbers::pi * radius / 12)); }

bool Orb::isTurning() const
{
    return m_animA && m_animA->state() == QAbstractAnimation::Running;
}

void Orb::start()
{
    if (m_frozen || isTurning())
        return;
    if (!m_animA) {
        m_animA = new QVariantAnimation;
        m_animA->setDuration(9000);
        m_animA->setStartValue(0.0);
        m_animA->setEndValue(1.0);
        m_animA->setLoopCount(-1);
        connect(m_animA, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_a = v.toReal();
            // The animation ticks at the screen's rate; 30 frames a second turn the arc as
            // smoothly to the eye at half the work.
            if (!m_sinceFrame.isValid() || m_sinceFrame.elapsed() >= kFrameMs) {
                m_sinceFrame.start();
                update();
            }
        });
        m_animB = new QVariantAnimation;
        m_animB->setDuration(60000);
        m_animB->setStartValue(0.0);
        m_animB->setEndValue(1.0);
        m_animB->setLoopCount(-1);
        connect(m_animB, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { m_b = v.toReal(); });
    }
    m_animA->start();
    m_animB->start();
}

void Orb::stop()
{
    if (m_animA)
        m_animA->pause();
    if (m_animB)
        m_animB->pause();
}

void Orb::showEvent(QShowEvent *e)
{
    KitWidget::showEvent(e);
    if (m_animA && m_animA->state() == QAbstractAnimation::Paused) {
        m_animA->resume();
        m_animB->resume();
    } else {
        start();
    }
}

void Orb::hideEvent(QHideEvent *e)
{
    KitWidget::hideEvent(e);
    stop();
}

void Orb::freezeAt(qint64 ms)
{
    m_frozen = true;
    stop();
    m_a = std::fmod(qreal(ms), 9000.0) / 9000.0;
    m_b = std::fmod(qreal(ms), 60000.0) / 60000.0;
    update();
}

void Orb::themeChanged()
{
    m_base = QImage();
    m_arc = QImage();
}

void Orb::makeLayers()
{
    const qreal dpr = devicePixelRatioF();
    const int px = int(std::ceil(m_size * dpr));
    const AppTheme &t = th();
    const QPointF c(m_size / 2, m_size / 2);
    auto canvas = [&] {
        QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        img.setDevicePixelRatio(dpr);
        return img;
    };
    if (m_base.isNull()) {
        m_base = canvas();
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
    if (m_ring.isNull()) {
        m_ring = canvas();
        QPainter p(&m_ring);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal r = 0.47 * m_size;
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
        const qreal r = 0.39 * m_size;
        const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
        QLinearGradient g(box.topLeft(), box.bottomRight());
        g.setColorAt(0, t.cyan);
        g.setColorAt(0.5, t.accent);
        g.setColorAt(1, t.magenta);
        p.setPen(QPen(QBrush(g), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(box, 0, -int(std::lround(0.84 * 180 * 16)));
    }
}

void Orb::paintEvent(QPaintEvent *)
{
    makeLayers();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF c(m_size / 2, m_size / 2);
    p.drawImage(QPointF(0, 0), m_base);
    // The raster engine hands a turned image of more than about a hundred spans to its
    // thread pool; for a layer this small the wake-ups cost more than the drawing, so it is
    // drawn in bands of 64 lines, one span each: the turned square's own edge is not
    // smoothed (the layers are clear there), the image itself still is.
    const qreal band = 64 / devicePixelRatioF();
    auto turned = [&](const QImage &img, qreal turns) {
        for (qreal top = 0; top < height(); top += band) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setClipRect(QRectF(0, top, width(), band));
            p.translate(c);
            p.rotate(turns * 360.0);
            p.translate(-c);
            p.drawImage(QPointF(0, 0), img);
            p.restore();
        }
    };
    turned(m_ring, -m_b);
    turned(m_arc, m_a);
}

} // namespace qm::ui
