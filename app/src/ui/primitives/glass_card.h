#pragma once
#include "ui/kit_widget.h"
#include "ui/press_tracker.h"
#include <QMargins>
#include <functional>
#include <optional>

class QVBoxLayout;
class QVariantAnimation;

namespace qm::ui {

class GlowLayer;

enum class CardVariant { glass, outline, tinted };

// The card: a rounded box in the kit's card colours around one child. With `onTap` the
// whole card is clickable and shows a hover state; without it the card ignores the mouse.
class GlassCard : public KitWidget {
    Q_OBJECT
public:
    explicit GlassCard(QWidget *child = nullptr, QWidget *parent = nullptr);

    GlassCard *setChild(QWidget *child);
    GlassCard *setVariant(CardVariant variant);
    GlassCard *setHue(Hue hue);
    GlassCard *setPadded(bool padded);
    GlassCard *setPadding(std::optional<QMargins> padding);
    GlassCard *setRadius(std::optional<qreal> radius);
    GlassCard *setOnTap(std::function<void()> onTap);
    // A clickable card that is one choice of a set (the organisation to work in): read as
    // a radio button, checked when `current`.
    GlassCard *setChoice(bool current);

    QWidget *child() const { return m_child; }
    // 0.6 × the requested radius, clamped to 8..14; 12 without a request.
    static qreal cornerRadius(std::optional<qreal> requested);
    qreal cornerRadius() const { return cornerRadius(m_radius); }
    bool isHovered() const { return m_hovered; }
    QColor borderColor() const;
    QColor fillColor() const;

    // The card's child: a column of the children, `gap` apart, stretched to full width.
    GlassCard *setColumn(const QList<QWidget *> &children, qreal gap = 8);
    // A padded card around a column of the children, `gap` apart, stretched to full width.
    static GlassCard *column(const QList<QWidget *> &children, qreal gap = 8, Hue hue = Hue::cyan, std::function<void()> onTap = {},
                             CardVariant variant = CardVariant::glass);

    QAccessible::Role accessibleRole() const override;
    bool paintsSurface() const override { return true; }

    QString accessibleText() const override;
    bool accessiblePressable() const override { return bool(m_onTap); }
    void accessiblePress() override;
    void addAccessibleState(QAccessible::State &s) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void themeChanged() override;

private:
    std::optional<bool> m_choice;
    void applyPadding();
    void setHovered(bool hovered);
    void updateShadow();

    QVBoxLayout *m_layout;
    QWidget *m_child = nullptr;
    CardVariant m_variant = CardVariant::glass;
    Hue m_hue = Hue::cyan;
    bool m_padded = true;
    std::optional<QMargins> m_padding;
    std::optional<qreal> m_radius;
    std::function<void()> m_onTap;
    bool m_hovered = false;
    PressTracker<> m_press;
    qreal m_hover = 0; // animated 0..1
    QVariantAnimation *m_anim;
    GlowLayer *m_shadow = nullptr;
};

} // namespace qm::ui
