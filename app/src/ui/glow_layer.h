#pragma once
#include "ui/blur.h"
#include <QImage>
#include <QPointer>
#include <QWidget>

namespace qm::ui {

// Paints a shadow or glow that reaches beyond a widget's own rectangle: a sibling placed
// right below the target, following its geometry and visibility, that draws a cached image
// at an offset from the target's top-left. Mouse events pass through.
class GlowLayer : public QWidget {
    Q_OBJECT
public:
    explicit GlowLayer(QWidget *target);

    // `offset` is the image's logical top-left relative to the target's top-left.
    void setImage(const QImage &image, const QPointF &offset);
    // A stretched shadow of the target's rectangle moved by `offset` (a card, a field).
    void setPatch(const blur::NinePatch &patch, const QPointF &offset);
    void setLayerOpacity(qreal opacity);
    void clear();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    void follow();

    QPointer<QWidget> m_target;
    QImage m_image;
    blur::NinePatch m_patch;
    QPointF m_offset;
    qreal m_opacity = 1;
};

} // namespace qm::ui
