/*
 * Draws a text link in one of four looks and runs its action. The options are fixed at
 * construction, and the variant picks the font, the size and the painting. Mouse, keyboard and
 * assistive technology all end in accessiblePress(), which prefers the callback over opening the
 * web page. The caption look measures and paints through a text box that must be laid out first;
 * the others measure their text afresh. Offsets in sizeHint() and paintEvent() mirror each other
 * and must change together.
 */
#include "ui/primitives/app_link.h"
#include "core/async.h"
#include "core/links.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/icon.h"
#include "ui/primitives/app_text.h"
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace qm::ui {

namespace {
// Line height as a multiple of the font size: 14 * 1.35 = 18.9 pixels.
constexpr qreal kLinkLineFactor = 1.35;
}

AppLink::AppLink(Options options, QWidget *parent) : KitWidget(parent), m_options(std::move(options))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // sizeHint() reads the caption's width from this box, so it is laid out before a layout can
    // ask. The focus ring is attached here because paintEvent() draws none for this look.
    if (m_options.variant == LinkVariant::caption) {
        m_caption.setWrap(false);
        layOutCaption();
        FocusRingLayer::attach(this, 6, 5);
    }
}

QString AppLink::url() const { return m_options.variant == LinkVariant::web ? links::webUrl(m_options.webPath) : QString(); }

QFont AppLink::linkFont() const
{
    switch (m_options.variant) {
    case LinkVariant::text: return fonts::sans(m_options.size, m_options.weight);
    case LinkVariant::caption: return AppText::styleOf(this, TextVariant::caption, TextWeight::semibold).font;
    // Both share the font below; its size of 14 is repeated in sizeHint() and paintEvent().
    case LinkVariant::web:
    case LinkVariant::action: break;
    }
    return fonts::sans(14, TextWeight::semibold);
}

void AppLink::layOutCaption()
{
    m_caption.setText(shownText(), AppText::styleOf(this, TextVariant::caption, TextWeight::semibold, th().primary));
}

QSize AppLink::sizeHint() const
{
    const QFontMetricsF fm(linkFont());
    const qreal advance = fm.horizontalAdvance(shownText());
    switch (m_options.variant) {
    // Centring in paintEvent() splits the 4 spare pixels, 2 on each side. At size 14 the height is
    // 20.3, rounded up to 21.
    case LinkVariant::text: return {int(std::ceil(advance + 4)), int(std::ceil(m_options.size * 1.45))};
    // A 16 pixel icon and a gap of 8 put the text at x = 24, as painted. The height is 10 + 18.9 +
    // 10, rounded up to 39.
    case LinkVariant::web: return {int(std::ceil(16 + 8 + advance)) + 2, int(std::ceil(10 + 14 * kLinkLineFactor + 10))};
    // A lead-in of 12, the text, a gap of 4 and a 14 pixel arrow.
    case LinkVariant::action: return {int(std::ceil(12 + advance + 4 + 14)), int(std::ceil(14 * kLinkLineFactor + 4))};
    case LinkVariant::caption: return {int(std::ceil(m_caption.naturalWidth())), int(std::ceil(m_caption.heightOfLines(1)))};
    }
    return {};
}

void AppLink::accessiblePress()
{
    // The local copy keeps the function alive if the widget, and m_options with it, is destroyed
    // during the call. Nothing of this object may be touched after fn() returns.
    if (auto fn = m_options.onTap) { // the action may delete this widget
        fn();
        return;
    }
    // Without a callback the other looks do nothing when pressed.
    if (m_options.variant == LinkVariant::web)
        async::detach(links::openWeb(url()), QStringLiteral("links"));
}

void AppLink::paintEvent(QPaintEvent *)
{
    const AppTheme &t = th();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString text = shownText();
    switch (m_options.variant) {
    case LinkVariant::text: {
        QFont f = linkFont();
        f.setUnderline(m_hovered);
        p.setFont(f);
        p.setPen(m_options.color.resolveOr(t, t.primary));
        // The baseline of a body text line of the same size, so a link sits level with the text beside it.
        const QFontMetricsF fm(f);
        // drawText() takes the baseline, so the ascent is added to the centred top: height 21,
        // ascent 13 and descent 4 give (21 - 17) / 2 + 13 = 15.
        const qreal baseline = (height() - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
        p.drawText(QPointF((width() - fm.horizontalAdvance(text)) / 2, baseline), text);
        if (hasFocus())
            paintFocusRing(&p, rect(), 6, focusRingColor(t));
        break;
    }
    case LinkVariant::web: {
        const qreal cy = height() / 2.0;
        paintIcon(&p, QRectF(0, cy - 8, 16, 16), Icon("open_in_new"), 16, t.cyan);
        const QFont f = linkFont();
        const QFontMetricsF fm(f);
        p.setFont(f);
        p.setPen(t.cyan);
        p.drawText(QPointF(24, cy - (fm.ascent() + fm.descent()) / 2 + fm.ascent()), text);
        if (hasFocus())
            paintFocusRing(&p, QRectF(rect()).adjusted(0, 4, 0, -4), 6, focusRingColor(t));
        break;
    }
    case LinkVariant::action: {
        const QFont f = linkFont();
        const QFontMetricsF fm(f);
        // The text and arrow are centred in this line at the top of the widget, not in its full
        // height.
        const qreal lineH = 14 * kLinkLineFactor;
        const qreal baseline = (lineH - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
        p.setFont(f);
        p.setPen(t.accent);
        p.drawText(QPointF(12, baseline), text);
        const qreal x = 12 + fm.horizontalAdvance(text) + 4;
        paintIcon(&p, QRectF(x, (lineH - 14) / 2, 14, 14), Icon("arrow_forward"), 14, t.accent);
        if (hasFocus())
            paintFocusRing(&p, QRectF(6, 0, width() - 6, height()), 6, focusRingColor(t));
        break;
    }
    case LinkVariant::caption:
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing);
        m_caption.setColor(t.primary);
        m_caption.paint(&p, QPointF(0, 0), width());
        break;
    }
}

void AppLink::mousePressEvent(QMouseEvent *e) { m_press.press(e, true); }

void AppLink::mouseReleaseEvent(QMouseEvent *e)
{
    // A release outside the widget does not count as a click. The action may delete the widget, so
    // nothing may follow it here.
    if (m_press.release(e, rect().contains(e->position().toPoint())))
        accessiblePress();
}

void AppLink::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        accessiblePress();
    else
        KitWidget::keyPressEvent(e);
}

void AppLink::enterEvent(QEnterEvent *e)
{
    KitWidget::enterEvent(e);
    if (m_options.variant == LinkVariant::text) {
        m_hovered = true;
        update();
    }
}

void AppLink::leaveEvent(QEvent *e)
{
    KitWidget::leaveEvent(e);
    m_press.cancel();
    if (m_hovered) {
        m_hovered = false;
        update();
    }
}

void AppLink::themeChanged()
{
    if (m_options.variant == LinkVariant::caption)
        m_caption.setColor(th().primary);
}

void AppLink::languageChanged()
{
    // The caption must be laid out again before updateGeometry(), since its size hint comes from
    // the box. The other looks read the new text when asked.
    if (m_options.variant == LinkVariant::caption)
        layOutCaption();
    updateGeometry();
    notifyAccessibleText();
    update();
}

// The link has no parent, so the caller must place it in a layout or otherwise own it.
AppLink *webLink(QString path, std::optional<Text> label)
{
    return new AppLink(
        {.text = label ? *label : Text::tr(QStringLiteral("common.openWeb")), .variant = LinkVariant::web, .webPath = std::move(path)});
}

} // namespace qm::ui
