#pragma once
#include <QLayout>
#include <QList>
#include <QWidget>

namespace qm::ui {

// Columns from the width: floor((width + gap) / (minTileWidth + gap)), clamped to
// 1..maxColumns (maxColumns when minTileWidth is not positive). Rows of equal cells; every
// cell of a row takes the row's tallest height; a short last row keeps the cell width.
class CardGridLayout : public QLayout {
public:
    CardGridLayout(qreal minTileWidth, int maxColumns, qreal gap, QWidget *parent = nullptr);
    ~CardGridLayout() override;

    static int columnsFor(qreal width, qreal minTileWidth, int maxColumns, qreal gap);
    int columns(qreal width) const { return columnsFor(width, m_min, m_max, m_gap); }

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;
    QList<QLayoutItem *> m_items;
    qreal m_min;
    int m_max;
    qreal m_gap;
};

class CardGrid : public QWidget {
    Q_OBJECT
public:
    CardGrid(const QList<QWidget *> &children, qreal minTileWidth, int maxColumns, qreal gap, QWidget *parent = nullptr);
    void addChild(QWidget *child);
    int columnCount() const;
    CardGridLayout *grid() const { return m_layout; }

private:
    CardGridLayout *m_layout;
};

// The stat preset: tiles of at least 200 px, at most 4 columns.
class StatGrid : public CardGrid {
    Q_OBJECT
public:
    StatGrid(const QList<QWidget *> &children, qreal gap, QWidget *parent = nullptr) : CardGrid(children, 200, 4, gap, parent) {}
};

} // namespace qm::ui
