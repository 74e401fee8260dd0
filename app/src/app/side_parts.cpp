/*
 * Paints the sidebar's list entries, its header and its user row, and turns a click, an activating
 * key or an accessibility press into a stored callback. The owner pushes new content through a
 * setter, which compares it with what is held, tells accessibility about a changed text and asks
 * for a repaint; painting then works from the members alone. SideItem also animates a highlight
 * amount between its hover states, while the other two switch their hover fill at once. A callback
 * may destroy the widget that runs it, so it is copied first and called as the last step.
 */
#include "app/side_parts.h"
#include "core/tone.h"
#include "ui/brand/brand_mark.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/icon.h"
#include <QAccessible>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace qm {

namespace {

constexpr qreal kItemHeight = 34;
constexpr qreal kSubHeight = 30;
constexpr qreal kRadius = 8;
constexpr qreal kLead = 20;

// The amount scales the alpha, so a half-finished fade can be passed straight in: a hovered entry
// in the light theme ends at 0.06 * 0.55 = 0.033.
QColor highlightColor(const AppTheme &t, qreal amount)
{
    // Selected reads as 1, hovered as 0.55: a faint and a fainter veil of the text colour.
    return ColorAlpha::op(t.text, (t.isDark ? 0.07 : 0.06) * amount);
}

// `shown` as it fits `box`, already elided.
void drawLabel(QPainter &p, const QRectF &box, const QString &shown, const QFont &font, const QColor &color)
{
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, shown);
}

// Measures on each call, which is enough for the header and the user row, whose hover does not
// fade; SideItem goes through its cached elidedLabel instead.
void elidedText(QPainter &p, const QRectF &box, const QString &text, const QFont &font, const QColor &color)
{
    drawLabel(p, box, QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width()), font, color);
}

// The event position is local to the widget, as is rect(), so the two compare without mapping.
bool releasedInside(QWidget *w, QMouseEvent *e) { return w->rect().contains(e->position().toPoint()); }

} // namespace

SideItem::SideItem(desktop_frame::SideEntry entry, std::function<void()> onTap, QWidget *parent)
    : KitWidget(parent), m_entry(std::move(entry)), m_onTap(std::move(onTap)), m_anim(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("side.") + m_entry.name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(m_entry.sub ? kSubHeight : kItemHeight));
    // Starts at the final value, so an entry created as selected appears highlighted without
    // fading in.
    m_highlight = targetHighlight();
    m_anim->setDuration(100);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_highlight = v.toReal();
        update();
    });
}

// The object name and the hover state stay as they are, so the new entry has to stand for the same
// place as the old one.
void SideItem::setEntry(desktop_frame::SideEntry entry, std::function<void()> onTap)
{
    // Taken before the comparison: functions cannot be compared, and an equal entry may still come
    // with a new action.
    m_onTap = std::move(onTap);
    if (entry == m_entry)
        return;
    const bool selectedChanged = entry.selected != m_entry.selected;
    const bool textChanged = entry.label != m_entry.label || entry.badge != m_entry.badge;
    m_entry = std::move(entry);
    setFixedHeight(int(m_entry.sub ? kSubHeight : kItemHeight));
    if (selectedChanged) {
        // Selection jumps instead of fading. A hover fade left running would go on writing its old
        // values over the highlight set here.
        m_anim->stop();
        m_highlight = targetHighlight();
        QAccessible::State changed;
        // These bits mark which states changed, not their new values, so they are set on
        // deselection too. The values come from addAccessibleState, which already reads the new
        // m_entry.
        changed.checked = true;
        changed.selected = true;
        notifyAccessibleState(changed);
    }
    // Both parts count because accessibleText is put together from the label and the counter.
    if (textChanged)
        notifyAccessibleText();
    update();
}

QSize SideItem::sizeHint() const { return {224, int(m_entry.sub ? kSubHeight : kItemHeight)}; }
QSize SideItem::minimumSizeHint() const { return {60, int(m_entry.sub ? kSubHeight : kItemHeight)}; }

// Selection wins over hover, so moving the pointer over a selected entry leaves its highlight at
// 1.
qreal SideItem::targetHighlight() const { return m_entry.selected ? 1.0 : (m_hovered ? 0.55 : 0.0); }

void SideItem::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_anim->stop();
    // Begins at the amount now on screen, not at a fixed end: leaving when the fade has reached
    // 0.3 runs from 0.3 down to 0, without a jump.
    m_anim->setStartValue(m_highlight);
    m_anim->setEndValue(targetHighlight());
    m_anim->start();
    // The label colour depends on m_hovered directly and changes at once, so a repaint is needed
    // apart from those the animation asks for.
    update();
}

void SideItem::addAccessibleState(QAccessible::State &s) const
{
    s.checkable = true;
    s.checked = m_entry.selected;
    s.selected = m_entry.selected;
}

void SideItem::tap()
{
    // The action may navigate and replace this very item; keep the function alive meanwhile.
    auto fn = m_onTap;
    // Calling an empty std::function would throw, so an entry without an action does nothing.
    if (fn)
        fn();
}

// Lays the row out from both ends: x moves right past the lead, `right` moves left past the
// counter, and the label gets what remains. At width 224 a main entry has x = 10 + 20 + 11 = 41
// and right = 214, so 173 for the label; a counter pill 22 wide brings that down to 143.
void SideItem::paintEvent(QPaintEvent *)
{
    const AppTheme &t = th();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    if (m_highlight > 0.001) {
        p.setPen(Qt::NoPen);
        p.setBrush(highlightColor(t, m_highlight));
        p.drawRoundedRect(r, kRadius, kRadius);
    }
    const QColor labelColor = (m_entry.selected || m_hovered) ? t.text : t.textMuted;
    qreal x = m_entry.sub ? 22 : 10;
    // A sub-entry draws a thin vertical rule in place of the lead, so its accent, tone and icon
    // are not looked at.
    if (m_entry.sub) {
        p.fillRect(QRectF(x, 5, 1.5, r.height() - 10), m_entry.selected ? t.primary : t.line);
        x += 1.5 + 10;
    } else {
        const QRectF lead(x, (r.height() - kLead) / 2, kLead, kLead);
        // The order is the precedence: the accent mark hides a tone dot, and a dot hides an icon.
        if (m_entry.accent) {
            QLinearGradient g(lead.topLeft(), lead.bottomRight());
            const auto pair = t.huePair(Hue::lime);
            g.setColorAt(0, pair[0]);
            g.setColorAt(1, pair[1]);
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(lead);
            ui::paintIcon(&p, lead, ui::Icon("bolt"), 14, t.onAccent);
        } else if (m_entry.tone) {
            p.setPen(Qt::NoPen);
            p.setBrush(toneColor(t, *m_entry.tone));
            p.drawEllipse(QRectF(lead.center().x() - 4, lead.center().y() - 4, 8, 8));
        } else if (!m_entry.icon.isEmpty()) {
            ui::paintIcon(&p, lead, ui::Icon(m_entry.icon, true), 19, m_entry.selected ? t.primary : labelColor);
        }
        // Added even when nothing was drawn in the lead, so the labels of all main entries start
        // at the same x.
        x += kLead + 11;
    }
    qreal right = r.width() - 10;
    if (m_entry.badge > 0) {
        const QFont f = ui::fonts::font(ui::fonts::monoFamily(), 10.5, 600);
        const QString text = desktop_frame::badgeText(m_entry.badge);
        // Six pixels of padding on each side with a floor of 22: a text 14 wide gives 26, one 6
        // wide gives 22 rather than 18.
        const qreal w = std::max<qreal>(22, QFontMetricsF(f).horizontalAdvance(text) + 12);
        const QRectF pill(right - w, (r.height() - 18) / 2, w, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(ColorAlpha::op(t.accent, t.isDark ? 0.16 : 0.22));
        p.drawRoundedRect(pill, 9, 9);
        p.setFont(f);
        p.setPen(t.isDark ? t.accent : t.text);
        p.drawText(pill, Qt::AlignCenter, text);
        right = pill.left() - 8;
    }
    const bool strong = m_entry.selected || m_entry.bold;
    const QFont f = ui::fonts::sans(m_entry.sub ? 12.5 : 13.5, strong ? ui::TextWeight::semibold : ui::TextWeight::medium);
    // Clamped at zero, because a narrow row with a wide counter could leave a negative width.
    const QRectF box(x, 0, std::max<qreal>(0, right - x), r.height());
    drawLabel(p, box, elidedLabel(f, box.width()), f, labelColor);
    if (hasFocus()) {
        ui::paintFocusRing(&p, r, kRadius + 2, ui::focusRingColor(t));
    }
}

// Elides again only when width, label or font differs from the last call; selecting an entry
// changes the weight and so the font. The cached width starts at -1, which the clamped box width
// never equals, so the first call fills the cache. The reference holds only until the next call.
const QString &SideItem::elidedLabel(const QFont &font, qreal width)
{
    if (width != m_elided.width || m_entry.label != m_elided.label || font != m_elided.font)
        m_elided = {m_entry.label, font, width, QFontMetricsF(font).elidedText(m_entry.label, Qt::ElideRight, width)};
    return m_elided.text;
}

// Reads the whole label even where the drawing cuts it short, and the counter in its capped form,
// so 150 is read as "99+".
QString SideItem::accessibleText() const
{
    if (m_entry.badge <= 0)
        return m_entry.label;
    return m_entry.label + QStringLiteral(", ") + desktop_frame::badgeText(m_entry.badge);
}

void SideItem::enterEvent(QEnterEvent *) { setHovered(true); }
void SideItem::leaveEvent(QEvent *)
{
    setHovered(false);
    m_press.cancel();
}
void SideItem::mousePressEvent(QMouseEvent *e) { m_press.press(e, true); }
void SideItem::mouseReleaseEvent(QMouseEvent *e)
{
    // Nothing may follow tap() here, since the action can have replaced this item.
    if (m_press.release(e, releasedInside(this, e)))
        tap();
}
namespace {
// Return is the main key and Enter the keypad's, so both are tested. Keys that do not match are
// handed on to the base class by the callers.
bool activates(const QKeyEvent *e) { return e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }
} // namespace

void SideItem::keyPressEvent(QKeyEvent *e)
{
    if (activates(e))
        tap();
    else
        KitWidget::keyPressEvent(e);
}

OrgHeader::OrgHeader(std::function<void()> onTap, QWidget *parent) : KitWidget(parent), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("side.orgHeader"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleDescription(QStringLiteral("Quillmor")); // the caption under the organisation
    setFixedHeight(60);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void OrgHeader::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    notifyAccessibleText();
    update();
}

// Mouse and keyboard come through here as well. The function is copied because the action may lead
// to this widget being replaced while it runs.
void OrgHeader::accessiblePress()
{
    auto fn = m_onTap;
    if (fn)
        fn();
}

void OrgHeader::paintEvent(QPaintEvent *)
{
    const AppTheme &t = th();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stops one pixel short of the bottom, which leaves that row to the separator line.
    if (m_hovered)
        p.fillRect(rect().adjusted(0, 0, 0, -1), ColorAlpha::op(t.text, 0.035));
    p.fillRect(QRectF(0, height() - 1, width(), 1), t.line);
    const QRectF mark(14, (height() - 28) / 2.0, 28, 28);
    const qreal dpr = devicePixelRatioF();
    // Asks for the mark in device pixels so that it stays sharp on scaled screens: at a ratio of
    // 1.5 that is 42. Rounding up keeps the image from being smaller than its area.
    QImage markImage = ui::brand::cutMark(int(std::ceil(28 * dpr)));
    markImage.setDevicePixelRatio(dpr);
    p.drawImage(mark, markImage);
    const qreal x = mark.right() + 10;
    // Leaves 36 on the right for the chevron, which starts at width - 32. At width 240 the text
    // runs from 52 to 204 and the chevron begins at 208.
    const qreal w = width() - x - 36;
    elidedText(p, QRectF(x, 12, w, 19), m_label, ui::fonts::sans(13.5, ui::TextWeight::bold), t.text);
    elidedText(p, QRectF(x, 31, w, 16), QStringLiteral("Quillmor"), ui::fonts::sans(11, ui::TextWeight::regular), t.textMuted);
    ui::paintIcon(&p, QRectF(width() - 32, (height() - 18) / 2.0, 18, 18), ui::Icon("unfold_more"), 18, t.textMuted);
    if (hasFocus())
        ui::paintFocusRing(&p, QRectF(rect()).adjusted(2, 2, -2, -2), 10, ui::focusRingColor(t));
}

void OrgHeader::keyPressEvent(QKeyEvent *e)
{
    if (activates(e))
        accessiblePress();
    else
        KitWidget::keyPressEvent(e);
}

void OrgHeader::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}
void OrgHeader::leaveEvent(QEvent *)
{
    m_hovered = false;
    m_press.cancel();
    update();
}
void OrgHeader::mousePressEvent(QMouseEvent *e) { m_press.press(e, true); }
void OrgHeader::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_press.release(e, releasedInside(this, e)))
        accessiblePress();
}

UserRow::UserRow(std::function<void()> onTap, QWidget *parent) : KitWidget(parent), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("side.userRow"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Both texts are compared and stored together, as the accessible text joins them; an unchanged
// pair causes neither a notification nor a repaint.
void UserRow::setUser(const QString &name, const QString &caption)
{
    if (name == m_name && caption == m_caption)
        return;
    m_name = name;
    m_caption = caption;
    notifyAccessibleText();
    update();
}

void UserRow::accessiblePress()
{
    auto fn = m_onTap;
    if (fn)
        fn();
}

void UserRow::paintEvent(QPaintEvent *)
{
    const AppTheme &t = th();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hovered)
        p.fillRect(rect(), ColorAlpha::op(t.text, 0.035));
    const QRectF avatar(14, (height() - 30) / 2.0, 30, 30);
    p.setPen(Qt::NoPen);
    p.setBrush(ColorAlpha::op(t.primary, 0.16));
    p.drawEllipse(avatar);
    p.setFont(ui::fonts::sans(13, ui::TextWeight::bold));
    p.setPen(t.primary);
    // The letter is worked out from the name at each paint, and an empty name gives "?", so the
    // circle is not left blank.
    p.drawText(avatar, Qt::AlignCenter, desktop_frame::avatarLetter(m_name));
    const qreal x = avatar.right() + 10;
    // At width 240 the avatar ends at 44, the text starts at 54 and has 174, which keeps 12 free
    // at the right edge.
    const qreal w = width() - x - 12;
    elidedText(p, QRectF(x, 10, w, 19), m_name, ui::fonts::sans(13, ui::TextWeight::semibold), t.text);
    elidedText(p, QRectF(x, 29, w, 16), m_caption, ui::fonts::sans(11, ui::TextWeight::regular), t.textMuted);
    if (hasFocus())
        ui::paintFocusRing(&p, QRectF(rect()).adjusted(2, 2, -2, -2), 10, ui::focusRingColor(t));
}

void UserRow::keyPressEvent(QKeyEvent *e)
{
    if (activates(e))
        accessiblePress();
    else
        KitWidget::keyPressEvent(e);
}

void UserRow::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}
void UserRow::leaveEvent(QEvent *)
{
    m_hovered = false;
    m_press.cancel();
    update();
}
void UserRow::mousePressEvent(QMouseEvent *e) { m_press.press(e, true); }
void UserRow::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_press.release(e, releasedInside(this, e)))
        accessiblePress();
}

} // namespace qm
