#pragma once
#include "ui/layout/scroll_follower.h"
#include "ui/layout/virtual_list.h"
#include <QHash>
#include <QWidget>
#include <functional>

namespace qm::ui {

// The card grid of long lists: the columns of CardGrid (floor((width + gap) / (min + gap)),
// 1..max), rows of one height, but only the tiles near the visible part of the page exist.
// Tiles are built when they scroll into reach and dropped when they leave it, so a list of
// hundreds of cards opens and filters as fast as a short one. With `rebind` a tile that
// leaves reach, or shows a row of the list before setRows, takes a row coming into reach
// in place instead of a new tile being built.
class LazyGrid : public QWidget, public VirtualList {
    Q_OBJECT
public:
    // A tile that leaves reach, or shows a row of the list before setRows, is refilled
    // through `rebind` for a row coming into reach, a spare of the row's `kind` first.
    using Rows = VirtualRows;
    struct Options {
        // Tiles are at least this wide: as many columns as fit, from 1 to maxColumns.
        qreal minTileWidth = 360;
        int maxColumns = 3;
        qreal gap = 12;
    };

    LazyGrid(Options options, Rows rows, QWidget *parent = nullptr);

    // New rows in place of the old ones: the grid stays, with the page's scroll position,
    // and only the tiles in reach are built or rebound.
    void setRows(Rows rows);
    int count() const override { return m_rows.count; }
    // Tiles without a rebind (VirtualList).
    void setItems(int count, BuildItem build) override { setRows({.count = count, .build = std::move(build)}); }
    QList<QWidget *> builtItems() const override { return builtTiles(); }

    int columnCount() const;
    // The tiles that exist now, by index.
    QList<QWidget *> builtTiles() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    void moveEvent(QMoveEvent *) override;

private:
    // Builds what is in reach, drops what is far, and places the tiles.
    void arrange();
    // A tile for `index`: a spare one rebound (the one that stood there first, else one of
    // its kind), or a new one.
    QWidget *tileFor(int index);
    // Keeps up to `kept` spares, hidden, for the next arrangement; drops the rest.
    void keepSpares(int kept);
    qreal tileWidth(int width) const;
    QRect reach() const;

    Options m_opt;
    Rows m_rows;
    int m_rowHeight = 0;
    int m_measuredTileWidth = -1; // the tile width m_rowHeight was measured at
    QHash<int, QWidget *> m_tiles;
    QHash<int, QWidget *> m_spares; // out of reach or of the rows before, by the index they had
    ScrollFollower m_scroll{this, [this] { arrange(); }, [this] { arrange(); }};
    bool m_arranging = false;
};

} // namespace qm::ui
