#pragma once
#include "ui/kit_widget.h"
#include "ui/primitives/rows.h"

class QVariantAnimation;

namespace qm::ui {

// A loading placeholder block of the full width: its opacity pulses between 0.35 and 0.8,
// 750 ms each way, while it is on screen.
class Skeleton : public KitWidget {
    Q_OBJECT
public:
    explicit Skeleton(qreal height, QWidget *parent = nullptr);

    qreal opacity() const { return m_opacity; }
    bool isPulsing() const;
    // Stops the pulse at this point of its 1500 ms cycle (for pictures of the kit).
    void freezeAt(int ms);

    QSize sizeHint() const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::Animation; }
    void addAccessibleState(QAccessible::State &s) const override { s.busy = true; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    qreal m_height;
    qreal m_opacity = 0.35;
    bool m_frozen = false;
    QVariantAnimation *m_c = nullptr;
};

// `count` skeletons of `height`, 12 px apart.
class SkeletonList : public VCol {
    Q_OBJECT
public:
    SkeletonList(int count, qreal height, QWidget *parent = nullptr);
};

} // namespace qm::ui
