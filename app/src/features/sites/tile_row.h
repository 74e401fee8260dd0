#pragma once
#include <QList>
#include <QWidget>

namespace qm::sites {

// Tiles side by side, each an equal share of the width, 8 apart, all as tall as the tallest.
class TileRow : public QWidget {
    Q_OBJECT
public:
    explicit TileRow(const QList<QWidget *> &tiles, QWidget *parent = nullptr);
    const QList<QWidget *> &tiles() const { return m_tiles; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    int tileWidth(int width) const;
    QList<QWidget *> m_tiles;
};

} // namespace qm::sites
