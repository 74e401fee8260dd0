/*
 * Draws a score as a circular gauge with a number, an optional label and a soft glow behind it.
 * The score determines a tone, which colours the arc, the number and the glow, and a fraction from
 * 0 to 1, which sets the arc's length. The glow is an image on a separate layer, made outside
 * painting, so a change of score, size or theme has to go through updateGlow(). It and
 * paintEvent() work out the radius with the same formula and must stay in step.
 */
#include "ui/charts/score_ring.h"
#include "core/format.h"
#include "ui/blur.h"
#include "ui/fonts.h"
#include "ui/glow_layer.h"
#include "ui/language.h"
#include "ui/primitives/app_text.h"
#include "ui/shape_cache.h"
#include <QConicalGradient>
#include <QPainter>
#include <cmath>

namespace qm::ui {

ScoreRing::ScoreRing(std::optional<double> score, qreal size, qreal stroke, std::optional<Text> label, QWidget *parent)
    : KitWidget(parent), m_score(score), m_size(size), m_stroke(stroke), m_label(std::move(label))
{
    setFixedSize(sizeHint());
    // Mouse events pass through to whatever lies beneath the gauge.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize ScoreRing::sizeHint() const
{
    const int s = int(std::ceil(m_size));
    return {s, s};
}

void ScoreRing::setScore(std::optional<double> score)
{
    m_score = score;
    // The glow depends on the score twice: for its colour and for whether it exists at all.
    updateGlow();
    update();
    notifyAccessibleText();
}

Tone ScoreRing::tone() const { return format::scoreTone(m_score); }

QColor ScoreRing::toneColor() const { return qm::toneColor(th(), tone()); }

QColor ScoreRing::secondColor() const
{
    const AppTheme &t = th();
    switch (tone()) {
    case Tone::success: return t.accent;
    case Tone::warning: return t.warning;
    case Tone::danger: return t.magenta;
    default: return t.textFaint;
    }
}

qreal ScoreRing::value() const
{
    // NaN is caught first because std::clamp would pass it on. Otherwise 73 gives 0.73, 150 gives
    // 1 and -5 gives 0.
    if (!m_score || std::isnan(*m_score))
        return 0;
    return std::clamp(*m_score, 0.0, 100.0) / 100.0;
}

QString ScoreRing::numberText() const
{
    // llround has no meaningful result for NaN or infinity, so both show as absent; 72.5 shows as
    // 73.
    if (!m_score || !std::isfinite(*m_score))
        return format::absent;
    return QString::number(std::llround(*m_score));
}

QString ScoreRing::accessibleText() const
{
    QString t = numberText();
    if (m_label)
        t += QLatin1Char(' ') + m_label->str();
    return t;
}

void ScoreRing::resizeEvent(QResizeEvent *e)
{
    KitWidget::resizeEvent(e);
    updateGlow();
}

// The tone's colour is baked into the glow image, so a new theme needs a new image.
void ScoreRing::themeChanged() { updateGlow(); }

void ScoreRing::languageChanged() { notifyAccessibleText(); }

void ScoreRing::updateGlow()
{
    if (value() <= 0) {
        // The layer is emptied but kept for a later score above 0.
        if (m_glow)
            m_glow->clear();
        return;
    }
    if (!m_glow)
        m_glow = new GlowLayer(this);
    const qreal w = width();
    // For a width of 100 and a stroke of 8, r is 44; the stroke's outer edge lies at 48, leaving 2
    // px on either side.
    const qreal r = (w - m_stroke - 4) / 2;
    const qreal glowStroke = m_stroke + 6;
    // The glow's stroke reaches past the gauge's square; the blurred shape is the whole
    // circle with its stroke, so nothing of the blur is cut off.
    const qreal outer = 2 * r + glowStroke;
    // A quarter of the tone's opacity keeps the glow fainter than the arc.
    const QColor c = ColorAlpha::op(toneColor(), 0.25);
    QPointF offset;
    // The key carries r and glowStroke, the two values the drawn shape depends on. The shape is
    // drawn in white and its colour is passed separately.
    const QImage img = blur::shape(
        QStringLiteral("ring%1/%2").arg(r).arg(glowStroke), QSizeF(outer, outer), 8, c, devicePixelRatioF(),
        [&](QPainter &p) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Qt::white, glowStroke));
            p.drawEllipse(QPointF(outer / 2, outer / 2), r, r);
        },
        &offset);
    // Centres the larger glow on the gauge: at width 100 and stroke 8, outer is 102, so the shift
    // is -1 both ways.
    offset += QPointF((w - outer) / 2, (w - outer) / 2);
    m_glow->setImage(img, offset);
}

void ScoreRing::paintEvent(QPaintEvent *)
{
    const AppTheme &t = th();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const QPointF c(w / 2, w / 2);
    const qreal r = (w - m_stroke - 4) / 2;
    // The track is the same on every gauge of a size: copied, not rasterised per paint.
    const QColor track = kit().track;
    // Colour and stroke are in the key because either one changes the pixels; the size is passed
    // beside it.
    paintCachedShape(p, QStringLiteral("ring track %1 %2").arg(track.rgba(), 0, 16).arg(m_stroke), size(), [&](QPainter &q) {
        q.setBrush(Qt::NoBrush);
        q.setPen(QPen(track, m_stroke));
        q.drawEllipse(c, r, r);
    });

    const qreal v = value();
    const QColor tc = toneColor();
    if (v > 0) {
        // Qt's conical gradient turns anticlockwise from 3 o'clock: the stops run in reverse
        // from 9 o'clock so the colours go clockwise from the second colour to the tone.
        QConicalGradient g(c, 180);
        g.setColorAt(0, tc);
        g.setColorAt(1, secondColor());
        QPen pen(QBrush(g), m_stroke, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
        // Qt counts in sixteenths of a degree from 3 o'clock, so 90 * 16 is the top and a negative
        // span runs clockwise. A value of 0.5 gives -2880, half a turn.
        p.drawArc(box, 90 * 16, -int(std::lround(v * 360 * 16)));
    }

    // Number and label, centred as one column.
    const TextStyle num = m_size >= 80 ? AppText::styleOf(this, TextVariant::display, std::nullopt, tc, 30)
                                       : AppText::styleOf(this, TextVariant::title, std::nullopt, tc, 20);
    TextBox numBox;
    numBox.setWrap(false);
    numBox.setText(numberText(), num);
    TextBox labelBox;
    labelBox.setWrap(false);
    // Upper case is for display only; accessibleText() uses the label as it stands.
    if (m_label)
        labelBox.setText(displayUpper(m_label->str()), AppText::styleOf(this, TextVariant::mono, std::nullopt, t.textMuted, 9));
    const qreal nh = numBox.heightOfLines(1);
    const qreal lh = m_label ? labelBox.heightOfLines(1) : 0;
    // Without a label lh is 0 and the number is centred alone. With w 100, nh 36 and lh 12, the
    // number starts at 26 and the label at 62.
    qreal y = (w - nh - lh) / 2;
    const qreal nw = numBox.naturalWidth();
    // The extra pixel gives the text a little room beyond its natural width.
    numBox.paint(&p, QPointF((w - nw) / 2, y), nw + 1);
    if (m_label) {
        const qreal lw = labelBox.naturalWidth();
        labelBox.paint(&p, QPointF((w - lw) / 2, y + nh), lw + 1);
    }
}

} // namespace qm::ui
