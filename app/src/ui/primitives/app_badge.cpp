/*
 * Paints small status marks: a pill holding a short text, and an 8 px dot that can glow. The face
 * keeps text, tone and size apart from the widget, which forwards to it and tells layout and
 * accessibility when the shown text changes. Both a new text and a change of language end in
 * languageChanged, which resolves the text again and compares it with what the face shows. The dot
 * paints itself directly and leaves its glow to a child layer.
 */
#include "ui/primitives/app_badge.h"
#include "ui/blur.h"
#include "ui/fonts.h"
#include "ui/glow_layer.h"
#include "ui/metrics.h"
#include "ui/shape_cache.h"
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace qm::ui {

BadgeFace::BadgeFace(QString text, Tone tone, bool large) : m_text(std::move(text)), m_tone(tone), m_large(large) {}

void BadgeFace::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // A negative advance means not measured yet; without this the old text's width would size and
    // centre the new one.
    m_advance = -1;
}

QFont BadgeFace::font() const
{
    return fonts::font(fonts::sansFamily(), m_large ? metrics::badgeFontSizeLarge : metrics::badgeFontSize, 600);
}

qreal BadgeFace::advance() const
{
    if (m_advance < 0)
        m_advance = QFontMetricsF(font()).horizontalAdvance(m_text);
    return m_advance;
}

QSize BadgeFace::size() const
{
    const qreal size = m_large ? metrics::badgeFontSizeLarge : metrics::badgeFontSize;
    const qreal padH = m_large ? 12 : 9;
    const qreal padV = m_large ? 5 : 3;
    // The last 2 is a pixel for the outline on each side. A normal badge is 11 * 1.3 + 2 * 3 + 2 =
    // 22.3 high, rounded up to 23.
    const qreal w = advance() + 2 * padH + 2;
    const qreal h = size * 1.3 + 2 * padV + 2;
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void BadgeFace::paint(QPainter &p, QSize size, const QWidget *context) const
{
    const QColor c = toneColor(ThemeX::th(context), m_tone);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor line = ColorAlpha::op(c, 0.32);
    const QColor fill = ColorAlpha::op(c, KitPalette::of(context).badgeFillAlpha);
    // The text goes into the kept picture with the pill: badges repeat the same few texts
    // row after row, and shaping the text again for each costs more than the copy.
    const QString key = QStringLiteral("badge %1 %2 %3 %4").arg(line.rgba(), 0, 16).arg(fill.rgba(), 0, 16).arg(m_large).arg(m_text);
    paintCachedShape(p, key, size, [&](QPainter &q) {
        // Half a pixel in, so the 1 px outline, centred on its path, stays within the picture
        // instead of being cut at its edge.
        const QRectF box = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal r = box.height() / 2;
        q.setPen(QPen(line, 1));
        q.setBrush(fill);
        q.drawRoundedRect(box, r, r);
        const QFont f = font();
        const QFontMetricsF fm(f);
        q.setFont(f);
        q.setPen(c);
        // Centres ascent plus descent on the box: with centre 11.5, ascent 11 and descent 3 the
        // baseline is 11.5 - 7 + 11 = 15.5.
        const qreal baseline = box.center().y() - (fm.ascent() + fm.descent()) / 2 + fm.ascent();
        q.drawText(QPointF(box.center().x() - advance() / 2, baseline), m_text);
    });
}

AppBadge::AppBadge(Text text, Tone tone, bool large, QWidget *parent)
    : KitWidget(parent), m_text(std::move(text)), m_face(m_text.str(), tone, large)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

AppBadge *AppBadge::setText(Text text)
{
    m_text = std::move(text);
    languageChanged();
    return this;
}

AppBadge *AppBadge::setTone(Tone tone)
{
    // The tone has no part in the size, so a repaint is enough.
    m_face.setTone(tone);
    update();
    return this;
}

void AppBadge::languageChanged()
{
    const QString shown = m_text.str();
    if (shown == m_face.text())
        return;
    m_face.setText(shown);
    updateGeometry();
    update();
    notifyAccessibleText();
}

void AppBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    m_face.paint(p, size(), this);
}

// ---- Dot

Dot::Dot(Tone tone, bool glow, QWidget *parent) : KitWidget(parent), m_tone(tone), m_glow(glow)
{
    setFixedSize(8, 8);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

Dot *Dot::setTone(Tone tone)
{
    m_tone = tone;
    updateGlow();
    update();
    return this;
}

void Dot::resizeEvent(QResizeEvent *e)
{
    KitWidget::resizeEvent(e);
    updateGlow();
}

void Dot::themeChanged() { updateGlow(); }

// The colour and the pixel ratio are baked into the glow's image, so a new tone or theme needs a
// new image. The layer is made once, on first need, and reused.
void Dot::updateGlow()
{
    if (!m_glow)
        return;
    if (!m_layer)
        m_layer = new GlowLayer(this);
    QPointF offset;
    const QColor c = ColorAlpha::op(toneColor(th(), m_tone), 0.9);
    const QImage img = blur::shape(
        QStringLiteral("dot"), QSizeF(8, 8), blur::sigmaOfRadius(metrics::dotGlowBlur), c, devicePixelRatioF(),
        [](QPainter &p) { p.drawEllipse(QRectF(0, 0, 8, 8)); }, &offset);
    m_layer->setImage(img, offset);
}

void Dot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(toneColor(th(), m_tone));
    p.drawEllipse(QRectF(0, 0, 8, 8));
}

} // namespace qm::ui
