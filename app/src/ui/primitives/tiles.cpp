/*
 * Paints two kinds of square icon tile, one with a translucent fill and border, the other with a
 * gradient. Both have a fixed size and derive their corner radius from their width by the same
 * factor. The soft tile's drawing is a static function that needs no widget, so its look is
 * changed there for all its users.
 */
#include "ui/primitives/tiles.h"
#include "ui/metrics.h"
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace qm::ui {

SoftTile::SoftTile(Hue hue, Icon icon, ColorRef iconColor, QWidget *parent)
    : KitWidget(parent), m_hue(hue), m_icon(std::move(icon)), m_iconColor(std::move(iconColor))
{
    setFixedSize(38, 38);
    // Clicks pass through to the widget beneath, so a tile does not block a clickable row or card.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

SoftTile *SoftTile::setHue(Hue hue)
{
    m_hue = hue;
    update();
    return this;
}

SoftTile *SoftTile::setIcon(Icon icon)
{
    m_icon = std::move(icon);
    update();
    return this;
}

void SoftTile::paint(QPainter *p, const QRectF &box, const AppTheme &t, Hue hue, const Icon &icon, const QColor &iconColor)
{
    const QColor c = t.hueColor(hue);
    const qreal r = box.width() * metrics::tileRadiusFactor;
    // The painter may belong to a caller, so its pen, brush and hints are restored afterwards.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(ColorAlpha::op(c, 0.30), 1));
    p->setBrush(ColorAlpha::op(c, 0.12));
    // Half a pixel inward, the 1 px border of a 38 px box is centred on 0.5 and 37.5 and covers
    // whole pixels inside the box. The radius shrinks by the same half to keep the outer curve at
    // r.
    p->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5, r - 0.5);
    if (!icon.isNull())
        paintIcon(p, box, icon, box.width() * metrics::softTileIconFactor, iconColor.isValid() ? iconColor : t.hueText(hue));
    p->restore();
}

void SoftTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const AppTheme &t = th();
    // An invalid colour stands for "none given" and makes paint fall back to the hue's text
    // colour.
    paint(&p, QRectF(0, 0, 38, 38), t, m_hue, m_icon, m_iconColor.resolveOr(t, QColor()));
}

HueTile::HueTile(Hue hue, qreal size, Icon icon, qreal iconSize, QWidget *parent)
    : KitWidget(parent), m_hue(hue), m_size(size), m_icon(std::move(icon)), m_iconSize(iconSize)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize HueTile::sizeHint() const
{
    // A size of 27.5 gives a 28 px widget, while the painted square stays 27.5.
    const int s = int(std::ceil(m_size));
    return {s, s};
}

void HueTile::paintEvent(QPaintEvent *)
{
    const auto pair = th().huePair(m_hue);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, m_size, m_size);
    // The gradient runs diagonally, from the pair's first colour at the top left to its second at
    // the bottom right.
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, pair[0]);
    g.setColorAt(1, pair[1]);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    const qreal r = m_size * metrics::tileRadiusFactor;
    p.drawRoundedRect(box, r, r);
    paintIcon(&p, box, m_icon, m_iconSize, Qt::white);
}

} // namespace qm::ui
