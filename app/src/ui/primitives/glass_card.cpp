#include "ui/primitives/glass_card.h"
#include "core/theme.h"
#include "ui/blur.h"
#include "ui/focus_ring.h"
#include "ui/glow_layer.h"
#include "ui/metrics.h"
#include "ui/tall_fill.h"
#include <QCache>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace qm::ui {

namespace {
using theme::mix;

// The box as the card draws it: the fill and a 1 px outline of a rounded rectangle.
void drawCardBox(QPainter &p, const QRectF &outline, qreal radius, const QColor &border, const QColor &fill)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(outline, radius - 0.5, radius - 0.5);
}

// A card of `side` × `side` drawn as a card is, from which a card of any size is put
// together: its corners as they are, the middle of its edges stretched. Stroking a card's
// rounded outline costs far more than the rest of the card, and most of it lies on the
// straight edges, which are alike all along. Kept per look (a hover blends through a few).
QImage cardTile(int side, qreal radius, const QColor &border, const QColor &fill, int dpr)
{
    static QCache<QString, QImage> tiles(64);
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(side)
                            .arg(radius)
                            .arg(quint64(border.rgba64()), 0, 16)
                            .arg(quint64(fill.rgba64()), 0, 16)
                            .arg(dpr);
    if (const QImage *hit = tiles.object(key))
        return *hit;
    QImage tile(side * dpr, side * dpr, QImage::Format_ARGB32_Premultiplied);
    tile.setDevicePixelRatio(dpr);
    tile.fill(Qt::transparent);
    {
        QPainter p(&tile);
        drawCardBox(p, QRectF(0.5, 0.5, side - 1, side - 1), radius, border, fill);
    }
    tiles.insert(key, new QImage(tile));
    return tile;
}

} // namespace

GlassCard::GlassCard(QWidget *child, QWidget *parent) : KitWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(0);
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(metrics::cardAnimMs);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_hover = v.toReal();
        update();
    });
    setAttribute(Qt::WA_Hover, false);
    applyPadding();
    if (child)
        setChild(child);
}

GlassCard *GlassCard::setChild(QWidget *child)
{
    if (m_child == child)
        return this;
    if (m_child) {
        m_layout->removeWidget(m_child);
        m_child->deleteLater();
    }
    m_child = child;
    if (child)
        m_layout->addWidget(child);
    return this;
}

GlassCard *GlassCard::setVariant(CardVariant variant)
{
    m_variant = variant;
    update();
    return this;
}

GlassCard *GlassCard::setHue(Hue hue)
{
    m_hue = hue;
    update();
    return this;
}

GlassCard *GlassCard::setPadded(bool padded)
{
    m_padded = padded;
    applyPadding();
    return this;
}

GlassCard *GlassCard::setPadding(std::optional<QMargins> padding)
{
    m_padding = padding;
    applyPadding();
    return this;
}

GlassCard *GlassCard::setRadius(std::optional<qreal> radius)
{
    m_radius = radius;
    updateShadow();
    update();
    return this;
}

GlassCard *GlassCard::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(m_onTap ? Qt::StrongFocus : Qt::NoFocus);
    if (!m_onTap)
        setHovered(false);
    return this;
}

void GlassCard::applyPadding()
{
    const int pad = int(metrics::cardPadding);
    m_layout->setContentsMargins(m_padding ? *m_padding : (m_padded ? QMargins(pad, pad, pad, pad) : QMargins()));
}

qreal GlassCard::cornerRadius(std::optional<qreal> requested)
{
    if (!requested)
        return metrics::cardDefaultRadius;
    return std::clamp(0.6 * *requested, 8.0, 14.0);
}

QColor GlassCard::borderColor() const
{
    const KitPalette k = kit();
    if (m_variant == CardVariant::outline) {
        const QColor hue = th().hueColor(m_hue);
        return mix(ColorAlpha::op(hue, 0.4), ColorAlpha::op(hue, 0.6), m_hover);
    }
    if (m_variant == CardVariant::tinted)
        return mix(mix(k.cardBorder, th().hueColor(m_hue), 0.18), k.cardBorderHover, m_hover);
    return mix(k.cardBorder, k.cardBorderHover, m_hover);
}

QColor GlassCard::fillColor() const
{
    const KitPalette k = kit();
    const QColor base = mix(k.cardFill, k.cardFillHover, m_hover);
    if (m_variant == CardVariant::tinted)
        return mix(base, th().hueColor(m_hue), 0.06);
    return base;
}

GlassCard *GlassCard::setColumn(const QList<QWidget *> &children, qreal gap)
{
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(int(gap));
    for (QWidget *c : children)
        col->addWidget(c);
    // A card stretched taller (a grid row) keeps its column at the top.
    col->addStretch(1);
    return setChild(body);
}

GlassCard *GlassCard::column(const QList<QWidget *> &children, qreal gap, Hue hue, std::function<void()> onTap, CardVariant variant)
{
    auto *card = new GlassCard;
    card->setColumn(children, gap);
    card->setVariant(variant)->setHue(hue)->setOnTap(std::move(onTap));
    return card;
}

QAccessible::Role GlassCard::accessibleRole() const
{
    if (!m_onTap)
        return QAccessible::Grouping;
    return m_choice ? QAccessible::RadioButton : QAccessible::Button;
}

GlassCard *GlassCard::setChoice(bool current)
{
    m_choice = current;
    return this;
}

void GlassCard::addAccessibleState(QAccessible::State &s) const
{
    if (m_choice && m_onTap) {
        s.checkable = true;
        s.checked = *m_choice;
    }
}

QString GlassCard::accessibleText() const
{
    if (!m_onTap)
        return {};
    // A clickable card is read by the texts it shows.
    QStringList parts;
    for (const KitWidget *w : findChildren<KitWidget *>()) {
        if (w->isVisibleTo(this) && w->accessibleRole() == QAccessible::StaticText) {
            const QString t = w->accessibleText();
            if (!t.isEmpty())
                parts << t;
        }
    }
    return parts.join(QLatin1Char(' '));
}

void GlassCard::accessiblePress()
{
    if (m_onTap) {
        auto tap = m_onTap;
        tap();
    }
}

void GlassCard::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_anim->stop();
    m_anim->setStartValue(m_hover);
    m_anim->setEndValue(hovered ? 1.0 : 0.0);
    m_anim->start();
}

void GlassCard::enterEvent(QEnterEvent *e)
{
    KitWidget::enterEvent(e);
    if (m_onTap)
        setHovered(true);
}

void GlassCard::leaveEvent(QEvent *e)
{
    KitWidget::leaveEvent(e);
    setHovered(false);
    m_press.cancel();
}

void GlassCard::mousePressEvent(QMouseEvent *e) { m_press.press(e, bool(m_onTap)); }

void GlassCard::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_press.release(e, rect().contains(e->position().toPoint())))
        accessiblePress();
}

void GlassCard::keyPressEvent(QKeyEvent *e)
{
    if (m_onTap && (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        accessiblePress();
        return;
    }
    KitWidget::keyPressEvent(e);
}

void GlassCard::resizeEvent(QResizeEvent *e)
{
    KitWidget::resizeEvent(e);
    updateShadow();
}

void GlassCard::themeChanged() { updateShadow(); }

void GlassCard::updateShadow()
{
    const QColor shadow = kit().cardShadow;
    if (shadow.alpha() == 0 || size().isEmpty()) {
        if (m_shadow)
            m_shadow->clear();
        return;
    }
    if (!m_shadow)
        m_shadow = new GlowLayer(this);
    // Stretched from one small tile: a card may be a whole list tall.
    m_shadow->setPatch(blur::roundedRectPatch(cornerRadius(), blur::sigmaOfRadius(2), shadow, devicePixelRatioF()), QPointF(0, 1));
}

void GlassCard::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    const qreal r = cornerRadius();
    const QColor border = borderColor();
    const QColor fill = fillColor();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A corner slice holds the arc and its soft edge; the pixel after it is straight edge.
    const int corner = int(std::ceil(r)) + 1;
    const int side = 2 * corner + 1;
    const qreal dpr = devicePixelRatioF();
    const int w = width();
    const int h = height();
    if (dpr == std::floor(dpr) && w >= side && h >= side) {
        // Whole device pixels: the slices of a small card give this one pixel for pixel.
        const QImage tile = cardTile(side, r, border, fill, int(dpr));
        const int c = corner;
        const auto slice = [&](const QRectF &target, qreal x, qreal y, qreal sw, qreal sh) {
            p.drawImage(target, tile, QRectF(x * dpr, y * dpr, sw * dpr, sh * dpr));
        };
        slice(QRectF(0, 0, c, c), 0, 0, c, c);
        slice(QRectF(w - c, 0, c, c), side - c, 0, c, c);
        slice(QRectF(0, h - c, c, c), 0, side - c, c, c);
        slice(QRectF(w - c, h - c, c, c), side - c, side - c, c, c);
        slice(QRectF(c, 0, w - 2 * c, 1), c, 0, 1, 1);
        slice(QRectF(c, h - 1, w - 2 * c, 1), c, side - 1, 1, 1);
        // The sides and the middle between the corners, in the part being painted only: a
        // card as tall as the window is hundreds of rows.
        inTallBands(QRect(0, c, w, h - 2 * c) & e->rect(), [&](const QRectF &band) {
            slice(QRectF(0, band.top(), 1, band.height()), 0, c, 1, 1);
            slice(QRectF(w - 1, band.top(), 1, band.height()), side - 1, c, 1, 1);
            p.fillRect(QRectF(1, band.top(), w - 2, band.height()), fill);
        });
        p.fillRect(QRectF(c, 1, w - 2 * c, c - 1), fill);
        p.fillRect(QRectF(c, h - c, w - 2 * c, c - 1), fill);
    } else {
        // A tall card (a long list in it) repainted in a band away from its corners: the
        // outline is cut short by whole pixels beyond the band, where the sides are straight
        // and look the same, so that the rasteriser is not handed the whole length for every
        // scroll step. It stays taller than two radii, so its corners keep their radius.
        QRectF outline = box;
        const int reach = int(std::ceil(2 * r)) + 2;
        const QRect band = e->rect();
        if (const int cut = band.top() - reach - int(box.top()); cut > 0)
            outline.setTop(outline.top() + cut);
        if (const int cut = int(box.bottom()) - (band.bottom() + 1 + reach); cut > 0)
            outline.setBottom(outline.bottom() - cut);
        drawCardBox(p, outline, r, border, fill);
    }
    if (hasFocus() && m_onTap) {
        p.setRenderHint(QPainter::Antialiasing);
        paintFocusRing(&p, box, r, focusRingColor(th()));
    }
}

} // namespace qm::ui
