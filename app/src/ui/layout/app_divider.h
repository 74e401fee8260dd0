#pragma once
#include "ui/kit_widget.h"

namespace qm::ui {

// A 1 px line in the theme's line colour, starting `indent` px from the left.
class AppDivider : public KitWidget {
    Q_OBJECT
public:
    explicit AppDivider(qreal indent = 0, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {10, 1}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal m_indent;
};

// The page background layer: the page colour over the whole area, under the page's own
// controls.
class AuroraBackground : public KitWidget {
    Q_OBJECT
public:
    explicit AuroraBackground(qreal intensity = 0.6, QWidget *parent = nullptr);
    bool paintsSurface() const override { return true; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal m_intensity;
};

} // namespace qm::ui
