#pragma once
#include "ui/kit_widget.h"
#include <QBasicTimer>

namespace qm::ui {

// A small turning arc (14 by 14) in the primary colour, for work that is still going.
class Spinner : public KitWidget {
public:
    explicit Spinner(QWidget *parent = nullptr);
    QAccessible::Role accessibleRole() const override { return QAccessible::Animation; }

protected:
    void paintEvent(QPaintEvent *) override;
    // Turns only while it can be seen.
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    void timerEvent(QTimerEvent *) override;

private:
    int m_angle = 0;
    QBasicTimer m_turn;
};

} // namespace qm::ui
