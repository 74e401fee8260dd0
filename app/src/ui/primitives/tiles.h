#pragma once
#include "ui/color_ref.h"
#include "ui/icon.h"
#include "ui/kit_widget.h"

namespace qm::ui {

// A 38 px soft icon tile in a hue: its colour at 12 % with a 30 % border, the icon in the
// hue's icon colour unless one is given.
class SoftTile : public KitWidget {
    Q_OBJECT
public:
    explicit SoftTile(Hue hue, Icon icon = {}, ColorRef iconColor = {}, QWidget *parent = nullptr);
    SoftTile *setHue(Hue hue);
    SoftTile *setIcon(Icon icon);
    QSize sizeHint() const override { return {38, 38}; }

    // Also used by rows that paint a tile themselves.
    static void paint(QPainter *p, const QRectF &box, const AppTheme &t, Hue hue, const Icon &icon, const QColor &iconColor);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Hue m_hue;
    Icon m_icon;
    ColorRef m_iconColor;
};

// A square gradient tile of a hue's pair with a white icon.
class HueTile : public KitWidget {
    Q_OBJECT
public:
    HueTile(Hue hue, qreal size, Icon icon, qreal iconSize, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Hue m_hue;
    qreal m_size;
    Icon m_icon;
    qreal m_iconSize;
};

} // namespace qm::ui
