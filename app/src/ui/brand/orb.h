#pragma once
#include "ui/kit_widget.h"
#include <QElapsedTimer>
#include <QImage>

class QVariantAnimation;

namespace qm::ui {

class BrandMark;

// The welcome orb: halo, core, a dashed ring turning anticlockwise once a minute, a
// gradient arc turning clockwise every 9 s, and the mark in the middle. The layers are
// painted once into images and only turned; the turning stops while the orb is hidden.
class Orb : public KitWidget {
    Q_OBJECT
public:
    explicit Orb(qreal size, QWidget *parent = nullptr);
    ~Orb() override;

    QSize sizeHint() const override;
    bool isTurning() const;
    // Stops both turns at this many ms (for pictures of the kit).
    void freezeAt(qint64 ms);
    // The turns as fractions of a full circle (arc clockwise, ring anticlockwise).

    static int dashCount(qreal radius);

    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
    QString accessibleText() const override { return QStringLiteral("Quillmor"); }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    void themeChanged() override;

private:
    void start();
    void stop();
    void makeLayers();

    qreal m_size;
    qreal m_a = 0;
    qreal m_b = 0;
    bool m_frozen = false;
    QVariantAnimation *m_animA = nullptr;
    QVariantAnimation *m_animB = nullptr;
    QElapsedTimer m_sinceFrame;
    QImage m_base;
    QImage m_ring;
    QImage m_arc;
    BrandMark *m_mark;
};

} // namespace qm::ui
