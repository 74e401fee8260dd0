#pragma once
#include "ui/kit_widget.h"

class QVariantAnimation;

namespace qm::ui {
class GlowLayer;
}

namespace qm {

// The assistant's mark: a lime orb with a bolt, a soft glow below it and, while the
// assistant works, a sweeping ring that turns once every 1.1 s. The box is size + 6 square.
class AsOrb : public ui::KitWidget {
    Q_OBJECT
public:
    explicit AsOrb(qreal size, bool spinning = false, QWidget *parent = nullptr);
    ~AsOrb() override;

    void setSpinning(bool spinning);
    bool spinning() const { return m_spinning; }
    bool isTurning() const;
    // The ring's turn, 0..1.
    qreal turn() const { return m_turn; }

    QSize sizeHint() const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    void updateTurning();
    void makeGlow();

    qreal m_size;
    bool m_spinning;
    qreal m_turn = 0;
    QVariantAnimation *m_spin = nullptr;
    ui::GlowLayer *m_glow = nullptr;
};

} // namespace qm
