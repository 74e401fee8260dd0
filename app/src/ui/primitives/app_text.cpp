/*
 * Shows a styled text that wraps or is cut to a number of lines. Changes to the text or its shape
 * go through relayout(), which refills the text box that answers the size questions. Colour
 * changes just ask for a repaint, because paintEvent() works out the colour again each time.
 */
#include "ui/primitives/app_text.h"
#include "ui/fonts.h"
#include "ui/language.h"
#include <QPainter>
#include <cmath>

namespace qm::ui {

// Values left out fall back to the variant's own. The line height and letter spacing stay the
// variant's even when another size is given.
TextStyle AppText::styleOf(const QWidget *context, TextVariant variant, std::optional<TextWeight> weight, std::optional<QColor> color,
                           std::optional<qreal> size)
{
    const VariantStyle v = variantStyle(variant);
    const AppTheme &t = ThemeX::th(context);
    TextStyle s;
    s.size = size.value_or(v.size);
    s.lineHeight = v.lineHeight;
    const QString family = v.mono ? fonts::monoFamily() : fonts::sansFamily();
    s.font = fonts::font(family, s.size, cssWeight(weight.value_or(v.weight)), v.letterSpacing);
    s.color = color ? *color : (v.mono ? t.cyan : t.text);
    return s;
}

AppText::AppText(Text text, TextVariant variant, QWidget *parent) : KitWidget(parent), m_text(std::move(text)), m_variant(variant)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // sizePolicy() returns a copy, so the flag takes effect once the policy is set again.
    QSizePolicy sp = sizePolicy();
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // Mouse events pass to the widget behind, so a text on a clickable card does not swallow its
    // clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    relayout();
}

QColor AppText::shownColor() const
{
    const AppTheme &t = th();
    // The first match wins: a given colour, mono, faint, muted, then plain. Mono text therefore
    // ignores both flags, and a text that is both faint and muted shows as faint.
    if (m_color.isSet())
        return m_color.resolve(t);
    if (m_variant == TextVariant::mono)
        return t.cyan;
    if (m_faint)
        return t.textFaint;
    if (m_muted)
        return t.textMuted;
    return t.text;
}

void AppText::relayout()
{
    // Read before the box is refilled, so that assistive technology is told of a changed text but
    // not of a new weight or size.
    const QString before = m_box.text();
    QString shown = m_text.str();
    if (m_variant == TextVariant::mono)
        shown = displayUpper(shown);
    TextStyle style = styleOf(this, m_variant, m_weight, shownColor(), m_size);
    // Applied after styleOf(), so it replaces the variant's spacing.
    if (m_letterSpacing)
        style.font.setLetterSpacing(QFont::AbsoluteSpacing, *m_letterSpacing);
    m_box.setText(shown, style);
    m_box.setMaxLines(m_maxLines);
    m_box.setAlignment(m_align);
    updateGeometry();
    update();
    if (before != shown)
        notifyAccessibleText();
}

AppText *AppText::setText(Text text)
{
    m_text = std::move(text);
    relayout();
    return this;
}

AppText *AppText::setWeight(std::optional<TextWeight> weight)
{
    m_weight = weight;
    relayout();
    return this;
}

AppText *mutedCaption(Text text) { return (new AppText(std::move(text), TextVariant::caption))->setMuted(); }

AppText *AppText::setMuted(bool muted)
{
    m_muted = muted;
    // Colour does not affect the measurements, so no new layout is needed.
    update();
    return this;
}

AppText *AppText::setFaint(bool faint)
{
    m_faint = faint;
    update();
    return this;
}

AppText *AppText::setColor(ColorRef color)
{
    m_color = std::move(color);
    update();
    return this;
}

AppText *AppText::setAlign(Qt::Alignment align)
{
    m_align = align;
    relayout();
    return this;
}

AppText *AppText::setMaxLines(int lines)
{
    m_maxLines = lines;
    relayout();
    return this;
}

AppText *AppText::setSize(std::optional<qreal> size)
{
    m_size = size;
    relayout();
    return this;
}

AppText *AppText::setLetterSpacing(std::optional<qreal> spacing)
{
    m_letterSpacing = spacing;
    relayout();
    return this;
}

void AppText::themeChanged() { m_box.setColor(shownColor()); }

void AppText::languageChanged()
{
    if (m_text.isDynamic())
        relayout();
}

QSize AppText::sizeHint() const
{
    const qreal w = m_box.naturalWidth();
    // Rounding up keeps a width of 80.3 from becoming 80 and forcing a wrap. An empty text may
    // have no width, so its height is asked for at 1.
    return {int(std::ceil(w)), int(std::ceil(m_box.heightForWidth(std::max<qreal>(w, 1))))};
}

QSize AppText::minimumSizeHint() const
{
    // Shrinks by wrapping (or by the ellipsis); one line high at least.
    return {0, int(std::ceil(m_box.heightOfLines(m_box.text().isEmpty() ? 0 : 1)))};
}

int AppText::heightForWidth(int width) const { return int(std::ceil(m_box.heightForWidth(width))); }

void AppText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // setMuted(), setFaint() and setColor() leave the box untouched and rely on this line.
    m_box.setColor(shownColor());
    m_box.paint(&p, QPointF(0, 0), width());
}

} // namespace qm::ui
