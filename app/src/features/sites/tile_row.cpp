/*
 * Places its tiles by hand in resizeEvent() instead of through a Qt layout; tileWidth() is the one
 * rule for their width, used both to measure the height and to set the geometry.
 */
#include "features/sites/tile_row.h"
#include <algorithm>

namespace qm::sites {

namespace {
constexpr int kGap = 8;

int heightOf(const QWidget *w, int width) { return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height(); }
} // namespace

TileRow::TileRow(const QList<QWidget *> &tiles, QWidget *parent) : QWidget(parent), m_tiles(tiles)
{
    for (QWidget *t : m_tiles)
        t->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int TileRow::tileWidth(int width) const
{
    const int n = int(m_tiles.size());
    // Three tiles in 316 get (316 - 16) / 3 = 100 each. The division rounds down, so up to n - 1
    // pixels stay free at the right.
    return n == 0 ? 0 : std::max(0, (width - kGap * (n - 1)) / n);
}

int TileRow::heightForWidth(int width) const
{
    int h = 0;
    for (const QWidget *t : m_tiles)
        h = std::max(h, heightOf(t, tileWidth(width)));
    return h;
}

QSize TileRow::sizeHint() const
{
    int w = 0;
    for (const QWidget *t : m_tiles)
        w += t->sizeHint().width();
    w += kGap * std::max<int>(0, int(m_tiles.size()) - 1);
    return {w, heightForWidth(w)};
}

// Widths under 300 are measured as 300, so a row that is still narrow does not demand the height
// of squeezed tiles.
QSize TileRow::minimumSizeHint() const { return {0, heightForWidth(std::max(width(), 300))}; }

void TileRow::resizeEvent(QResizeEvent *)
{
    const int tw = tileWidth(width());
    const int h = height();
    int x = 0;
    for (QWidget *t : m_tiles) {
        t->setGeometry(x, 0, tw, h);
        t->show();
        x += tw + kGap;
    }
}

} // namespace qm::sites
