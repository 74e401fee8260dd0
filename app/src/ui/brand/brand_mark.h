#pragma once
#include "ui/kit_widget.h"
#include <QImage>

class QPainter;

namespace qm::ui {

class GlowLayer;

namespace brand {
// Draws the app mark into a square: the lime gradient tile with the quill "Q". The asset
// files are painted with it, and it stands in when the asset cannot be read.
void paintMark(QPainter &p, const QRectF &square);
// The mark `px` device pixels wide, from "brand/brand-mark.png" (else painted), cut to its
// rounded square (radius 0.24 of the side). Kept per size: the 512 px file itself is read
// again for a new size rather than kept for the whole run.
QImage cutMark(int px);
// Reads and cuts the mark at `px` on a thread of its own, so that the first frame that
// shows it at that size (the frame's header at start-up) does not; cutMark(px) takes it.
void preloadMark(int px);
} // namespace brand

// The app mark: the image at `size`, rounded by 0.24 × size, with a lime glow below it.
class BrandMark : public KitWidget {
    Q_OBJECT
public:
    explicit BrandMark(qreal size, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // Leaves the glow out (the orb draws the mark over its own layers).
    void setGlow(bool glow);

    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
    QString accessibleText() const override { return QStringLiteral("Quillmor"); }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void updateGlow();
    qreal m_size;
    bool m_glow = true;
    GlowLayer *m_layer = nullptr;
};

} // namespace qm::ui
