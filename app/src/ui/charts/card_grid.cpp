/*
 * Lays out widgets in rows of equally wide cells, with the column count taken from the available
 * width. Measuring and placing share arrange(): heightForWidth() runs it dry and setGeometry()
 * runs it for real, so the height promised to the parent matches the one used. The layout owns its
 * items, and the grid widget wraps it and passes children on.
 */
#include "ui/charts/card_grid.h"
#include <cmath>

namespace qm::ui {

CardGridLayout::CardGridLayout(qreal minTileWidth, int maxColumns, qreal gap, QWidget *parent)
    : QLayout(parent), m_min(minTileWidth), m_max(std::max(1, maxColumns)), m_gap(gap)
{
    setContentsMargins(0, 0, 0, 0);
}

CardGridLayout::~CardGridLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

int CardGridLayout::columnsFor(qreal width, qreal minTileWidth, int maxColumns, qreal gap)
{
    int cols = maxColumns;
    // n tiles need n - 1 gaps, hence one extra gap on the width: 620 with tiles of 200 and a gap
    // of 10 gives 630 / 210 = 3.
    if (minTileWidth > 0)
        cols = int(std::floor((width + gap) / (minTileWidth + gap)));
    // The upper bound is raised to 1 because std::clamp needs its bounds in order.
    return std::clamp(cols, 1, std::max(1, maxColumns));
}

void CardGridLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *CardGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    invalidate();
    return m_items.takeAt(index);
}

int CardGridLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize CardGridLayout::sizeHint() const
{
    int w = 0;
    for (QLayoutItem *item : m_items)
        w = std::max(w, item->sizeHint().width());
    const int cols = std::min<int>(m_max, std::max<int>(1, int(m_items.size())));
    // Three items no wider than 200, with a minimum of 200 and a gap of 10, ask for 3 * 200 + 2 *
    // 10 = 620.
    const int width = int(cols * std::max<qreal>(w, m_min) + (cols - 1) * m_gap);
    return {width, heightForWidth(width)};
}

QSize CardGridLayout::minimumSize() const
{
    int w = 0;
    for (QLayoutItem *item : m_items)
        w = std::max(w, item->minimumSize().width());
    // One column is the narrowest form; the height is left to heightForWidth().
    return {w, 0};
}

void CardGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int CardGridLayout::arrange(const QRect &rect, bool apply) const
{
    const qreal width = rect.width();
    const int cols = columns(width);
    const qreal cellW = (width - (cols - 1) * m_gap) / cols;
    qreal y = rect.y();
    bool first = true;
    for (qsizetype start = 0; start < m_items.size(); start += cols) {
        if (!first)
            y += m_gap;
        first = false;
        const qsizetype end = std::min<qsizetype>(start + cols, m_items.size());
        qreal rowH = 0;
        for (qsizetype i = start; i < end; ++i) {
            QLayoutItem *item = m_items[i];
            const int w = int(std::floor(cellW));
            // Measured at the rounded-down width, which the placed cell is never narrower than, so
            // wrapped text fits.
            const qreal h = item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
            rowH = std::max(rowH, std::max<qreal>(h, item->minimumSize().height()));
        }
        if (apply) {
            for (qsizetype i = start; i < end; ++i) {
                const qreal x = rect.x() + (i - start) * (cellW + m_gap);
                // Both edges are rounded, not the width, so errors don't add up: 100 px in three
                // columns without gaps gives widths 33, 34 and 33.
                const QRect cell(int(std::round(x)), int(std::round(y)), int(std::round(x + cellW)) - int(std::round(x)),
                                 int(std::ceil(rowH)));
                m_items[i]->setGeometry(cell);
            }
        }
        // Rounded up like the cell's height, so rows don't overlap.
        y += std::ceil(rowH);
    }
    return int(std::ceil(y - rect.y()));
}

CardGrid::CardGrid(const QList<QWidget *> &children, qreal minTileWidth, int maxColumns, qreal gap, QWidget *parent) : QWidget(parent)
{
    m_layout = new CardGridLayout(minTileWidth, maxColumns, gap, this);
    for (QWidget *c : children)
        addChild(c);
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void CardGrid::addChild(QWidget *child) { m_layout->addWidget(child); }

int CardGrid::columnCount() const { return m_layout->columns(width()); }

} // namespace qm::ui
