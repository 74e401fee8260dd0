#pragma once
#include "ui/blur.h"
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace qm::ui {

// Paints a shadow or glow that reaches beyond a widget's own rectangle. The layer lives in
// the nearest ancestor that paints a surface of its own (a card, the page, a scroll area's
// content), stacked right below the branch holding the target, so layout-only containers
// in between do not cut the glow off. It follows the target's geometry and visibility and
// draws a cached image at an offset from the target's top-left. Mouse events pass through.
class GlowLayer : public QWidget {
    Q_OBJECT
public:
    explicit GlowLayer(QWidget *target);

    // `offset` is the image's logical top-left relative to the target's top-left.
    void setImage(const QImage &image, const QPointF &offset);
    // A stretched shadow of the target's rectangle moved by `offset` (a card, a field).
    void setPatch(const blur::NinePatch &patch, const QPointF &offset);
    void setLayerOpacity(qreal opacity);
    // Leaves the target's own rounded rectangle out, for a glow around a see-through box.
    void setClipOut(qreal radius);
    void clear();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;

    // The widget a layer for this target goes into.
    static QWidget *hostFor(QWidget *target);

private:
    void follow();
    void watchChain();
    QRect targetRect() const;

    QPointer<QWidget> m_target;
    QList<QPointer<QWidget>> m_watched;
    QImage m_image;
    blur::NinePatch m_patch;
    QPointF m_offset;
    qreal m_opacity = 1;
    qreal m_clipOutRadius = -1;
};

} // namespace qm::ui
