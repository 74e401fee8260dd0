#include "ui/layout/lazy_grid.h"
#include "ui/charts/card_grid.h"
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace qm::ui {

namespace {
// Until a tile has been measured.
constexpr int kEstimatedRowHeight = 140;
} // namespace

LazyGrid::LazyGrid(Options options, Rows rows, QWidget *parent) : QWidget(parent), m_opt(options), m_rows(std::move(rows))
{
    m_rows.count = std::max(0, m_rows.count);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LazyGrid::setRows(Rows rows)
{
    m_spares.insert(m_tiles);
    m_tiles.clear();
    m_rows = std::move(rows);
    m_rows.count = std::max(0, m_rows.count);
    if (!m_rows.rebind)
        keepSpares(0);
    m_rowHeight = 0; // measured again from the new tiles, as a new grid would
    m_measuredTileWidth = -1;
    updateGeometry();
    arrange();
    keepSpares(0); // those the new rows did not need (or all, when the grid could not arrange)
}

QWidget *LazyGrid::tileFor(int index)
{
    const int kind = m_rows.kind ? m_rows.kind(index) : 0;
    if (!m_spares.isEmpty()) {
        auto it = m_spares.find(index);
        if (m_rows.kind && (it == m_spares.end() || itemKind(it.value()) != kind)) {
            // One still shown first: showing a hidden one costs as much as what it saves.
            const auto ofKind = [&](bool shown) {
                return std::find_if(m_spares.begin(), m_spares.end(),
                                    [&](const QWidget *t) { return itemKind(t) == kind && t->isHidden() != shown; });
            };
            auto same = ofKind(true);
            if (same == m_spares.end())
                same = ofKind(false);
            if (same != m_spares.end())
                it = same;
        }
        if (it == m_spares.end())
            it = m_spares.begin();
        QWidget *tile = it.value();
        m_spares.erase(it);
        if (m_rows.rebind(tile, index)) {
            setItemKind(tile, kind);
            return tile;
        }
        tile->hide();
        tile->deleteLater();
    }
    QWidget *tile = m_rows.build(index);
    setItemKind(tile, kind);
    tile->setParent(this);
    return tile;
}

int LazyGrid::columnCount() const { return CardGridLayout::columnsFor(width(), m_opt.minTileWidth, m_opt.maxColumns, m_opt.gap); }

QList<QWidget *> LazyGrid::builtTiles() const
{
    QList<int> keys = m_tiles.keys();
    std::sort(keys.begin(), keys.end());
    QList<QWidget *> out;
    for (int k : keys)
        out << m_tiles.value(k);
    return out;
}

qreal LazyGrid::tileWidth(int width) const
{
    const int cols = CardGridLayout::columnsFor(width, m_opt.minTileWidth, m_opt.maxColumns, m_opt.gap);
    return std::max<qreal>(0, (width - (cols - 1) * m_opt.gap) / cols);
}

int LazyGrid::heightForWidth(int width) const
{
    if (m_rows.count == 0)
        return 0;
    const int cols = CardGridLayout::columnsFor(width, m_opt.minTileWidth, m_opt.maxColumns, m_opt.gap);
    const int rows = (m_rows.count + cols - 1) / cols;
    const int rowHeight = m_rowHeight > 0 ? m_rowHeight : kEstimatedRowHeight;
    return int(std::ceil(rows * rowHeight + (rows - 1) * m_opt.gap));
}

QSize LazyGrid::sizeHint() const
{
    const int w = width() > 0 ? width() : int(m_opt.minTileWidth);
    return {w, heightForWidth(w)};
}

QRect LazyGrid::reach() const
{
    if (!m_scroll.area())
        return rect();
    QWidget *viewport = m_scroll.area()->viewport();
    const QRect seen(mapFrom(viewport, QPoint(0, 0)), viewport->size());
    // Half a screen above and below is built ahead, as the lazy list does: enough that
    // scrolling never shows a gap, and a third fewer cards to build for each new filter.
    const int margin = std::max(160, seen.height() / 2);
    return seen.adjusted(0, -margin, 0, margin).intersected(rect());
}

void LazyGrid::arrange()
{
    if (m_arranging || width() <= 0 || m_rows.count == 0)
        return;
    // The grid may be laid out before it is shown, when its page is already on screen.
    m_scroll.find();
    m_arranging = true;
    const int cols = columnCount();
    const qreal tw = tileWidth(width());
    for (int pass = 0; pass < 2; ++pass) {
        const int rowHeight = m_rowHeight > 0 ? m_rowHeight : kEstimatedRowHeight;
        const qreal step = rowHeight + m_opt.gap;
        const QRect r = reach();
        const int rows = (m_rows.count + cols - 1) / cols;
        const int firstRow = r.isEmpty() ? 0 : std::clamp(int(std::floor(r.top() / step)), 0, rows - 1);
        const int lastRow = r.isEmpty() ? -1 : std::clamp(int(std::floor(r.bottom() / step)), 0, rows - 1);
        const int first = firstRow * cols;
        const int last = std::min(m_rows.count - 1, (lastRow + 1) * cols - 1);

        for (auto it = m_tiles.begin(); it != m_tiles.end();) {
            if (it.key() < first || it.key() > last) {
                if (m_rows.rebind) {
                    m_spares.insert(it.key(), it.value());
                } else {
                    it.value()->hide();
                    it.value()->deleteLater();
                }
                it = m_tiles.erase(it);
            } else {
                ++it;
            }
        }
        int tallest = m_rowHeight;
        // A scroll step measures only the tiles it brings; the others are in the row height.
        const bool sameWidth = int(tw) == m_measuredTileWidth;
        for (int i = first; i <= last; ++i) {
            QWidget *tile = m_tiles.value(i);
            if (tile && sameWidth)
                continue;
            if (!tile) {
                tile = tileFor(i);
                m_tiles.insert(i, tile);
            }
            const int h = tile->hasHeightForWidth() ? tile->heightForWidth(int(tw)) : tile->sizeHint().height();
            tallest = std::max({tallest, h, tile->minimumHeight()});
        }
        m_measuredTileWidth = int(tw);
        const bool grew = tallest != m_rowHeight;
        m_rowHeight = tallest;
        for (int i = first; i <= last; ++i) {
            const int row = i / cols;
            const int col = i % cols;
            QWidget *tile = m_tiles.value(i);
            tile->setGeometry(int(std::round(col * (tw + m_opt.gap))), int(std::round(row * (m_rowHeight + m_opt.gap))), int(tw),
                              m_rowHeight);
            tile->show();
        }
        if (!grew)
            break;
        updateGeometry();
    }
    keepSpares(2 * cols);
    m_arranging = false;
}

// A scroll step may let a row go before the next one comes: a few tiles wait, hidden, to be
// refilled then, instead of being built anew.
void LazyGrid::keepSpares(int kept)
{
    for (auto it = m_spares.begin(); it != m_spares.end();) {
        if (kept > 0) {
            --kept;
            if (!it.value()->isHidden())
                it.value()->hide();
            ++it;
            continue;
        }
        it.value()->hide();
        it.value()->deleteLater(); // the tap that led here may still be on the stack
        it = m_spares.erase(it);
    }
}

void LazyGrid::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    arrange();
}

void LazyGrid::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    m_scroll.find();
    arrange();
}

void LazyGrid::moveEvent(QMoveEvent *e)
{
    QWidget::moveEvent(e);
    arrange();
}

} // namespace qm::ui
