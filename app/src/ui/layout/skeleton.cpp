/*
 * Paints a rounded block whose opacity swings while the widget is shown. Showing it creates and
 * starts an endless animation, each step of which stores an opacity and asks for a repaint; hiding
 * it drops that animation. Once freezeAt has set a computed opacity, showing the block no longer
 * starts the pulse.
 */
#include "ui/layout/skeleton.h"
#include "ui/metrics.h"
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace qm::ui {

Skeleton::Skeleton(qreal height, QWidget *parent) : KitWidget(parent), m_height(height)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(std::ceil(height)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize Skeleton::sizeHint() const { return {100, int(std::ceil(m_height))}; }

bool Skeleton::isPulsing() const { return m_c && m_c->state() == QAbstractAnimation::Running; }

void Skeleton::showEvent(QShowEvent *e)
{
    KitWidget::showEvent(e);
    if (m_frozen)
        return;
    if (!m_c) {
        // One cycle is there and back: 0.35 → 0.8 → 0.35.
        m_c = new QVariantAnimation(this);
        m_c->setDuration(2 * metrics::skeletonHalfPeriodMs);
        m_c->setStartValue(0.35);
        m_c->setKeyValueAt(0.5, 0.8);
        m_c->setEndValue(0.35);
        m_c->setEasingCurve(QEasingCurve::Linear);
        m_c->setLoopCount(-1);
        connect(m_c, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_opacity = v.toReal();
            update();
        });
    }
    m_c->start();
}

void Skeleton::hideEvent(QHideEvent *e)
{
    KitWidget::hideEvent(e);
    if (m_c) {
        m_c->stop();
        m_c->deleteLater();
        // Cleared so that the next show builds a new animation, which begins again at 0.35.
        m_c = nullptr;
    }
}

void Skeleton::freezeAt(int ms)
{
    m_frozen = true;
    if (m_c) {
        m_c->stop();
        m_c->deleteLater();
        m_c = nullptr;
    }
    const int period = 2 * metrics::skeletonHalfPeriodMs;
    // Adding the period before the second remainder keeps a negative ms in range. With a 1500 ms
    // period, 1125 and -375 both give phase 1.5, so t is 0.5 and the opacity 0.575.
    const qreal phase = qreal(((ms % period) + period) % period) / metrics::skeletonHalfPeriodMs;
    const qreal t = phase <= 1 ? phase : 2 - phase;
    m_opacity = 0.35 + (0.8 - 0.35) * t;
    update();
}

void Skeleton::paintEvent(QPaintEvent *)
{
    const KitPalette k = kit();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    p.setPen(QPen(k.cardBorderHover, 1));
    p.setBrush(k.cardFill);
    // Half a pixel in on each side, so that the 1 px border covers whole pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
}

SkeletonList::SkeletonList(int count, qreal height, QWidget *parent) : VCol({}, 12, CrossAxis::stretch, parent)
{
    for (int i = 0; i < count; ++i)
        addChild(new Skeleton(height));
}

} // namespace qm::ui
