/*
 * Draws a round mark with a bolt icon and, while spinning, a gradient ring turned by a looping
 * animation. setSpinning() records the wish and updateTurning() brings the animation in line with
 * it; each animation value lands in m_turn and asks for a repaint, where paintEvent() uses it as
 * the ring's angle. Showing and hiding the widget resume and pause that animation, so m_spinning
 * can be true while no frames are produced. The glow is made once, on the first show that finds a
 * parent.
 */
#include "features/assistant/as_orb.h"
#include "core/theme.h"
#include "ui/blur.h"
#include "ui/glow_layer.h"
#include "ui/icon.h"
#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace qm {

namespace {

constexpr int kTurnMs = 1100;
constexpr qreal kRing = 6; // the ring shows 3 px around the orb

using theme::argb;

} // namespace

AsOrb::AsOrb(qreal size, bool spinning, QWidget *parent) : ui::KitWidget(parent), m_size(size), m_spinning(spinning)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    updateTurning();
}

AsOrb::~AsOrb()
{
    // The animation is created without a QObject parent, so the orb owns it and must delete it
    // here.
    delete m_spin;
    m_spin = nullptr;
}

QSize AsOrb::sizeHint() const
{
    // Rounded up so a fractional size still fits: 40 gives 46, 40.5 gives 47. paintEvent() centres
    // on the real width, which absorbs the spare part.
    const int s = int(std::ceil(m_size + kRing));
    return {s, s};
}

QString AsOrb::accessibleText() const { return QStringLiteral("Quillmor AI"); }

void AsOrb::setSpinning(bool spinning)
{
    if (spinning == m_spinning)
        return;
    m_spinning = spinning;
    updateTurning();
    update();
}

// A paused animation counts as turning, so updateTurning() can stop one on a hidden orb and does
// not start it twice.
bool AsOrb::isTurning() const { return m_spin && m_spin->state() != QAbstractAnimation::Stopped; }

void AsOrb::updateTurning()
{
    if (m_spinning && !isTurning()) {
        if (!m_spin) {
            m_spin = new QVariantAnimation;
            m_spin->setDuration(kTurnMs);
            m_spin->setStartValue(0.0);
            m_spin->setEndValue(1.0);
            m_spin->setLoopCount(-1);
            connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
                m_turn = v.toReal();
                update();
            });
        }
        m_spin->start();
        // Started and then paused while hidden, as in the constructor, so that showEvent() finds a
        // Paused state to resume.
        if (!isVisible())
            m_spin->pause();
    } else if (!m_spinning && isTurning()) {
        m_spin->stop();
    }
}

void AsOrb::showEvent(QShowEvent *e)
{
    KitWidget::showEvent(e);
    makeGlow();
    if (m_spin && m_spin->state() == QAbstractAnimation::Paused)
        m_spin->resume();
}

void AsOrb::hideEvent(QHideEvent *e)
{
    KitWidget::hideEvent(e);
    // No frames for an orb nobody sees.
    if (m_spin && m_spin->state() == QAbstractAnimation::Running)
        m_spin->pause();
}

void AsOrb::makeGlow()
{
    if (m_glow || !parentWidget())
        return;
    m_glow = new ui::GlowLayer(this);
    QPointF offset;
    const qreal d = m_size;
    const QImage image = ui::blur::shape(
        QStringLiteral("as-orb-glow"), QSizeF(d, d), ui::blur::sigmaOfRadius(0.35 * d), ui::ColorAlpha::op(argb(0xFF8BE85A), 0.45),
        devicePixelRatioF(), [d](QPainter &p) { p.drawEllipse(QRectF(0, 0, d, d)); }, &offset);
    // The ring margin moves the glow onto the orb and a tenth of the size pushes it down: at size
    // 40 it shifts 3 right and 7 down.
    m_glow->setImage(image, offset + QPointF(kRing / 2, kRing / 2 + 0.1 * d));
}

void AsOrb::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(width() / 2.0, height() / 2.0);
    if (m_spinning) {
        // A clockwise sweep from three o'clock; Qt's conical gradient runs the other way.
        QConicalGradient sweep(QPointF(0, 0), 0);
        sweep.setColorAt(0, argb(0x00C8FF3D));
        sweep.setColorAt(1 - 0.72, argb(0x00C8FF3D));
        // Stops are mirrored as 1 - x: the brightest point, 0.7 of a turn clockwise, sits at 0.3.
        // Both ends are transparent, so no seam shows at the start angle.
        sweep.setColorAt(1 - 0.7, argb(0xFF8BE85A));
        sweep.setColorAt(1 - 0.45, argb(0x55C8FF3D));
        sweep.setColorAt(1 - 0.2, argb(0x00C8FF3D));
        sweep.setColorAt(1, argb(0x00C8FF3D));
        p.save();
        p.translate(c);
        p.rotate(m_turn * 360.0);
        const qreal r = (m_size + kRing) / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(sweep);
        p.drawEllipse(QPointF(0, 0), r, r);
        p.restore();
    }
    const qreal r = m_size / 2;
    const QRectF orb(c.x() - r, c.y() - r, m_size, m_size);
    QLinearGradient fill(orb.topLeft(), orb.bottomRight());
    fill.setColorAt(0, argb(0xFFD8FF6A));
    fill.setColorAt(0.5, argb(0xFFC8FF3D));
    fill.setColorAt(1, argb(0xFF4ADE80));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(orb);
    ui::paintIcon(&p, orb, ui::Icon("bolt"), 0.58 * m_size, argb(0xFF0A1020));
}

} // namespace qm
