/*
 * Runs a push button: its state, its size, its input and its painting. An action that is set,
 * while the button is neither busy nor disabled, makes it active, and that one test decides
 * cursor, focus, input, opacity and what accessibility reports. Setters that can change it go
 * through refreshState, which brings all of these into line. Mouse clicks pass through the press
 * tracker and keys come directly, both ending in press(). Painting lays down the box, then the
 * focus ring, then the row of icon, label and trailing icon, whose widths must add up as sizeHint
 * counts them.
 */
#include "ui/primitives/app_button.h"
#include "core/theme.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/metrics.h"
#include "ui/shape_cache.h"
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

namespace qm::ui {

namespace {
using theme::argb;
}

AppButton::Metrics AppButton::metricsOf(ButtonSize size)
{
    switch (size) {
    case ButtonSize::lg: return {44, 16, 18, 18};
    case ButtonSize::md: return {40, 15, 18, 18};
    case ButtonSize::sm: return {34, 14, 12, 15};
    }
    // Reached for a value outside the enum, which then gets the medium size.
    return {40, 15, 18, 18};
}

AppButton::AppButton(Text label, ButtonVariant variant, ButtonSize size, std::function<void()> onPressed, QWidget *parent)
    : KitWidget(parent),
      m_label(std::move(label)),
      m_shownLabel(m_label.str()),
      m_variant(variant),
      m_size(size),
      m_onPressed(std::move(onPressed))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_scaleAnim = new QVariantAnimation(this);
    m_scaleAnim->setDuration(metrics::buttonScaleMs);
    connect(m_scaleAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_scale = v.toReal();
        update();
    });
    // Derives cursor, focus policy and the rest from the action just stored; a button built
    // without one starts out inactive.
    refreshState();
}

AppButton::~AppButton() = default;

// An empty action counts as inactive, so a button with nothing to do looks and behaves as a
// disabled one.
bool AppButton::isActive() const { return m_onPressed && !m_busy && !m_disabled; }

QFont AppButton::labelFont() const { return fonts::font(fonts::sansFamily(), metricsOf(m_size).font, 700); }

// Must run after any change to the action, busy, disabled or expand flags, as the cursor, focus
// policy, size policy and spinner are derived here and not looked up later.
void AppButton::refreshState()
{
    const bool active = isActive();
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(active ? Qt::StrongFocus : Qt::NoFocus);
    // A press held while the button turns inactive is dropped, so its release cannot complete a
    // click even if the button is active again by then.
    if (!active)
        m_press.cancel();
    setSizePolicy(m_expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateSpinner();
    updateGeometry();
    update();
    QAccessible::State changed;
    // These flags name the states that may have changed, not their values; addAccessibleState
    // gives the values.
    changed.disabled = true;
    changed.busy = true;
    notifyAccessibleState(changed);
}

void AppButton::addAccessibleState(QAccessible::State &s) const
{
    // Follows isActive, so a busy button or one without an action is reported as disabled too.
    s.disabled = !isActive();
    s.busy = m_busy;
    s.focusable = isActive();
}

AppButton *AppButton::setLabel(Text label)
{
    m_label = std::move(label);
    languageChanged();
    return this;
}

void AppButton::languageChanged()
{
    const QString shown = m_label.str();
    // Also reached from setLabel: a label that resolves to the text already shown costs no layout,
    // repaint or announcement.
    if (shown == m_shownLabel)
        return;
    m_shownLabel = shown;
    updateGeometry();
    update();
    notifyAccessibleText();
}

AppButton *AppButton::setOnPressed(std::function<void()> onPressed)
{
    m_onPressed = std::move(onPressed);
    refreshState();
    return this;
}

AppButton *AppButton::setIcon(Icon icon)
{
    m_icon = std::move(icon);
    updateGeometry();
    update();
    return this;
}

AppButton *AppButton::setTrailingIcon(Icon icon)
{
    m_trailing = std::move(icon);
    updateGeometry();
    update();
    return this;
}

AppButton *AppButton::setBusy(bool busy)
{
    // The spinner takes the leading icon's place and the trailing icon goes, so the width can
    // change: a medium button with a label alone grows by 18 + 8 = 26, one with a single icon
    // keeps its width.
    m_busy = busy;
    refreshState();
    return this;
}

AppButton *AppButton::setDisabled(bool disabled)
{
    m_disabled = disabled;
    refreshState();
    return this;
}

AppButton *AppButton::setExpand(bool expand)
{
    m_expand = expand;
    refreshState();
    return this;
}

AppButton *AppButton::setVariant(ButtonVariant variant)
{
    m_variant = variant;
    update();
    return this;
}

QSize AppButton::sizeHint() const
{
    const Metrics m = metricsOf(m_size);
    // For a medium button with a label 60 wide this is 36 + 60 = 96, and 122 with one icon.
    // Rounding up at the end keeps the label from being elided at its own hinted size.
    qreal w = 2 * m.side + QFontMetricsF(labelFont()).horizontalAdvance(m_shownLabel);
    if (m_busy || !m_icon.isNull())
        w += m.icon + metrics::buttonGap;
    if (!m_busy && !m_trailing.isNull())
        w += m.icon + metrics::buttonGap;
    return {int(std::ceil(w)), int(m.height)};
}

QSize AppButton::minimumSizeHint() const
{
    const Metrics m = metricsOf(m_size);
    // An expanding button may shrink to its side padding, with the label elided away; a fixed one
    // keeps its full width.
    return {m_expand ? int(2 * m.side) : sizeHint().width(), int(m.height)};
}

// Keeps the endless animation alive just while the button is busy and visible, so a hidden one
// causes no timer work. Called on show, on hide and from refreshState; calls that change nothing
// do nothing.
void AppButton::updateSpinner()
{
    const bool spin = m_busy && isVisible();
    if (spin && !m_spinAnim) {
        m_spinAnim = new QVariantAnimation(this);
        m_spinAnim->setStartValue(0.0);
        m_spinAnim->setEndValue(360.0);
        m_spinAnim->setDuration(1000);
        m_spinAnim->setLoopCount(-1);
        connect(m_spinAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_spin = v.toReal();
            update();
        });
        m_spinAnim->start();
    } else if (!spin && m_spinAnim) {
        m_spinAnim->stop();
        m_spinAnim->deleteLater();
        // Cleared at once, since deletion comes later; the next busy spell then makes a new
        // animation.
        m_spinAnim = nullptr;
    }
}

void AppButton::showEvent(QShowEvent *e)
{
    KitWidget::showEvent(e);
    updateSpinner();
}

void AppButton::hideEvent(QHideEvent *e)
{
    KitWidget::hideEvent(e);
    updateSpinner();
}

void AppButton::changeEvent(QEvent *e)
{
    KitWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        refreshState();
}

void AppButton::animatePress()
{
    m_scaleAnim->stop();
    // Starts from the scale reached so far, so a release midway through the shrink turns back from
    // there without a jump.
    m_scaleAnim->setStartValue(m_scale);
    m_scaleAnim->setEndValue(m_press.held() ? metrics::buttonPressedScale : 1.0);
    m_scaleAnim->start();
}

void AppButton::press()
{
    if (!isActive())
        return;
    // Copied: the action may replace or delete this button.
    auto action = m_onPressed;
    // Listeners hear of the press before the action runs. From here on the button's own members
    // are not used, so a listener that replaces the action does not change what this press does.
    Q_EMIT clicked();
    action();
}

// The tracker's key is whether the button can be pressed: an inactive one passes false, the press
// is ignored and goes on to the parent.
void AppButton::mousePressEvent(QMouseEvent *e) { m_press.press(e, isActive()); }

void AppButton::mouseReleaseEvent(QMouseEvent *e)
{
    // A release outside the button gives false, which differs from the held true, so no click
    // follows. The tracker lets go of the press before press() runs.
    if (m_press.release(e, rect().contains(e->position().toPoint())))
        press();
}

void AppButton::leaveEvent(QEvent *e)
{
    KitWidget::leaveEvent(e);
    // Once dropped, the press does not come back when the pointer returns; a new one is needed.
    m_press.cancel();
}

void AppButton::keyPressEvent(QKeyEvent *e)
{
    // Auto-repeat is left out, so a key held down acts once. Keys not taken here go to the base
    // class.
    if (isActive() && !e->isAutoRepeat() && (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        press();
        return;
    }
    KitWidget::keyPressEvent(e);
}

namespace {

// The ink serves the label, icons and spinner, and the focus ring on filled variants.
struct ButtonColors {
    QColor fill;
    QColor border;
    QColor ink;
};

ButtonColors buttonColors(ButtonVariant variant, const AppTheme &t, const KitPalette &k)
{
    switch (variant) {
    case ButtonVariant::primary: return {t.primary, t.primary, Qt::white};
    case ButtonVariant::accent: return {t.accent, argb(0x80C8FF3D), argb(0xFF0A1020)};
    // The aurora painter draws its own gradient ring and takes no border, so none is given.
    case ButtonVariant::aurora: return {k.auroraButtonFill, QColor(), t.text};
    case ButtonVariant::secondary: return {k.fieldFill, t.border, t.text};
    case ButtonVariant::ghost: return {Qt::transparent, Qt::transparent, t.cyan};
    case ButtonVariant::danger: return {argb(0x24FF5C7A), argb(0x73FF5C7A), t.danger};
    }
    return {};
}

// The aurora button: a cyan-violet-magenta ring around its fill.
void paintAuroraBox(QPainter &q, const QRectF &box, const QColor &fill, const AppTheme &t)
{
    const qreal r = metrics::buttonRadius;
    QLinearGradient ring(box.topLeft(), box.topRight());
    ring.setColorAt(0, t.cyan);
    ring.setColorAt(0.5, t.violet);
    ring.setColorAt(1, t.magenta);
    q.setPen(Qt::NoPen);
    q.setBrush(ring);
    q.drawRoundedRect(box, r, r);
    q.setBrush(fill);
    // The fill covers all but a 1 px rim of the gradient. Its radius of 7 is the outer 8 less that
    // pixel, which keeps the rim even round the corners.
    q.drawRoundedRect(box.adjusted(1, 1, -1, -1), metrics::buttonAuroraInnerRadius, metrics::buttonAuroraInnerRadius);
}

void paintPlainBox(QPainter &q, const QRectF &box, const QColor &fill, const QColor &border, bool gloss)
{
    const qreal r = metrics::buttonRadius;
    // With the path half a pixel in and a radius of 7.5, the outer edge of the 1 px border falls
    // on the button's edge with a radius of 8.
    const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
    // A fully transparent border, as the ghost variant has, is not stroked at all.
    q.setPen(border.alpha() ? QPen(border, 1) : Qt::NoPen);
    q.setBrush(fill);
    q.drawRoundedRect(inner, r - 0.5, r - 0.5);
    if (!gloss)
        return;
    // Gloss: white at 35 % over the accent at the top edge, fading out by half height.
    QLinearGradient shine(box.topLeft(), QPointF(box.left(), box.center().y()));
    shine.setColorAt(0, ColorAlpha::op(Qt::white, 0.35));
    shine.setColorAt(1, ColorAlpha::op(Qt::white, 0));
    QPainterPath clip;
    clip.addRoundedRect(inner, r - 0.5, r - 0.5);
    q.save();
    // The filled rectangle has square corners; the clip keeps the shine inside the rounded shape,
    // and the restore keeps the clip off whatever is painted next.
    q.setClipPath(clip);
    q.fillRect(QRectF(box.left(), box.top(), box.width(), box.height() / 2), shine);
    q.restore();
}

} // namespace

void AppButton::paintEvent(QPaintEvent *)
{
    const AppTheme &t = th();
    const ButtonColors colors = buttonColors(m_variant, t, kit());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isActive())
        p.setOpacity(metrics::disabledOpacity);
    const QRectF box = QRectF(rect());
    // Scales about the centre: at 0.98 a button 100 wide spans 1 to 99. The transform stays on for
    // the ring and the content, so everything shrinks together.
    if (m_scale != 1) {
        p.translate(box.center());
        p.scale(m_scale, m_scale);
        p.translate(-box.center());
    }
    paintBox(p, box, colors.fill, colors.border);
    if (hasFocus() && isActive())
        paintFocus(p, box, colors.ink);
    paintContent(p, box, colors.ink);
}

void AppButton::paintBox(QPainter &p, const QRectF &box, const QColor &fill, const QColor &border) const
{
    const AppTheme &t = th();
    const ButtonVariant variant = m_variant;
    const auto draw = [&](QPainter &q) {
        if (variant == ButtonVariant::aurora)
            paintAuroraBox(q, box, fill, t);
        else
            paintPlainBox(q, box, fill, border, variant == ButtonVariant::accent);
    };
    // A pressed button scales about its centre, and a disabled one lays its opacity on each
    // part: both are drawn as they stand.
    if (m_scale != 1 || !isActive()) {
        draw(p);
        return;
    }
    QString key = QStringLiteral("button %1 %2 %3").arg(int(variant)).arg(fill.rgba(), 0, 16).arg(border.rgba(), 0, 16);
    // The ring's colours appear in neither fill nor border, so without them in the key a theme
    // change could bring back a picture with the old ring.
    if (variant == ButtonVariant::aurora)
        key += QStringLiteral(" %1 %2 %3").arg(t.cyan.rgba(), 0, 16).arg(t.violet.rgba(), 0, 16).arg(t.magenta.rgba(), 0, 16);
    paintCachedShape(p, key, size(), draw);
}

void AppButton::paintFocus(QPainter &p, const QRectF &box, const QColor &ink) const
{
    // On a filled button the ring takes the label's ink, which stands out from the fill;
    // a band of the fill stays outside it, so it never reads as the button's edge.
    const qreal r = metrics::buttonRadius;
    const bool filled = m_variant == ButtonVariant::primary || m_variant == ButtonVariant::accent || m_variant == ButtonVariant::danger;
    if (filled)
        paintFocusRing(&p, box.adjusted(2, 2, -2, -2), r - 2, ink);
    else
        paintFocusRing(&p, box, r, focusRingColor(th()));
}

// The leading icon (or the spinner while busy), the label elided to the room left, and the
// trailing icon, as one row centred in the button.
void AppButton::paintContent(QPainter &p, const QRectF &box, const QColor &ink) const
{
    const Metrics m = metricsOf(m_size);
    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    // These two conditions must match those in sizeHint, or the row would not fit the width it
    // asked for.
    const bool lead = m_busy || !m_icon.isNull();
    const bool trail = !m_busy && !m_trailing.isNull();
    const qreal extra = (lead ? m.icon + metrics::buttonGap : 0) + (trail ? m.icon + metrics::buttonGap : 0);
    // In a medium button 100 wide with one icon, 100 - 36 - 26 leaves 38 for the label. Never
    // negative, however narrow the button gets.
    const qreal room = std::max<qreal>(0, box.width() - 2 * m.side - extra);
    const QString text = fm.elidedText(m_shownLabel, Qt::ElideRight, room);
    // Measured after eliding, so the row is centred by what is really drawn.
    const qreal textW = fm.horizontalAdvance(text);
    qreal x = box.center().x() - (textW + extra) / 2;
    const qreal cy = box.center().y();
    if (lead) {
        const QRectF iconBox(x, cy - m.icon / 2, m.icon, m.icon);
        if (m_busy)
            paintSpinner(p, iconBox, ink);
        else
            paintIcon(&p, iconBox, m_icon, m.icon, ink);
        x += m.icon + metrics::buttonGap;
    }
    p.setFont(font);
    p.setPen(ink);
    const qreal baseline = cy - (fm.ascent() + fm.descent()) / 2 + fm.ascent();
    p.drawText(QPointF(x, baseline), text);
    x += textW;
    if (trail) {
        // The leading part adds its gap after itself and the trailing one before, so the label is
        // set apart from both and no gap is left at the row's ends.
        x += metrics::buttonGap;
        paintIcon(&p, QRectF(x, cy - m.icon / 2, m.icon, m.icon), m_trailing, m.icon, ink);
    }
}

void AppButton::paintSpinner(QPainter &p, const QRectF &iconBox, const QColor &ink) const
{
    p.save();
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF arc = iconBox.adjusted(1.5, 1.5, -1.5, -1.5);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise, so the negated start turns
    // the three-quarter arc clockwise: at 90 degrees it starts at -1440. The inset of 1.5 holds
    // the 2 px pen inside the icon's box.
    p.drawArc(arc, int(-m_spin * 16), 270 * 16);
    p.restore();
}

} // namespace qm::ui
