#pragma once
#include "ui/kit_widget.h"
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QRegion>
#include <vector>

namespace qm::ui {

class BrandMark;

// The welcome orb: halo, core, a dashed ring turning anticlockwise once a minute, a
// gradient arc turning clockwise every 9 s, and the mark in the middle. Halo and core are
// painted once into an image over the page's background, so the orb is opaque; a frame
// repaints only the band the ring and the arc pass through, and the turning stops while
// the orb is hidden.
class Orb : public KitWidget {
    Q_OBJECT
public:
    explicit Orb(qreal size, QWidget *parent = nullptr);
    ~Orb() override;

    QSize sizeHint() const override;
    bool isTurning() const;
    // Stops both turns at this many ms (for pictures of the kit).
    void freezeAt(qint64 ms);

    static int dashCount(qreal radius);
    // The time between two frames while it turns.
    static constexpr int kFrameMs = 40;

    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
    QString accessibleText() const override { return QStringLiteral("Quillmor"); }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    void timerEvent(QTimerEvent *) override;
    void themeChanged() override;

private:
    void start();
    void stop();
    qint64 now() const;
    void makeLayers();
    void cutRows(qreal dpr);
    QRect arcBounds(qreal turns) const;

    qreal m_size;
    bool m_frozen = false;
    qint64 m_before = 0;   // ms turned before the clock last started
    QElapsedTimer m_clock; // since the turning last (re)started
    QBasicTimer m_frames;
    QRegion m_band; // what a frame changes: the square without the still middle
    // The rows a paint is drawn in, each with the part of it where the turned ring and the
    // turned arc have pixels.
    struct Rows {
        QRect rows;
        QRegion ring;
        QRegion arc;
    };
    std::vector<Rows> m_rows;
    qreal m_rowsDpr = 0;
    QImage m_base; // background, halo and core
    QImage m_ring; // the dashes, turned as a whole
    QImage m_arc;
    BrandMark *m_mark;
};

} // namespace qm::ui
