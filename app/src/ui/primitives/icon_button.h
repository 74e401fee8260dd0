/*
 * Declares a fixed-size button whose tooltip text, handler and padding also supply its accessible
 * name, its pressable state and its size.
 */
#pragma once
#include "ui/color_ref.h"
#include "ui/icon.h"
#include "ui/kit_widget.h"
#include "ui/language.h"
#include "ui/press_tracker.h"
#include <functional>

namespace qm::ui {

// A round icon button with a tooltip that is also its accessible name.
class IconButton : public KitWidget {
    Q_OBJECT
public:
    IconButton(Icon icon, qreal iconSize, ColorRef color, Text tooltip, std::function<void()> onPressed, QWidget *parent = nullptr);

    IconButton *setIcon(Icon icon);
    IconButton *setTooltip(Text tooltip);
    IconButton *setPadding(qreal padding);
    const Icon &icon() const { return m_icon; }

    QSize sizeHint() const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleText() const override { return m_tooltip.str(); }
    // A button built without a handler reports itself as not pressable, the same test
    // mousePressEvent hands to the tracker.
    bool accessiblePressable() const override { return bool(m_onPressed); }
    void accessiblePress() override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void languageChanged() override;

private:
    Icon m_icon;
    qreal m_iconSize;
    // Space on each side of the icon, so it counts twice in sizeHint and also enlarges the
    // clickable area.
    qreal m_padding = 8;
    ColorRef m_color;
    Text m_tooltip;
    std::function<void()> m_onPressed;
    bool m_hover = false;
    // The tracker gets a repaint callback because paintEvent picks the disc's opacity from held().
    PressTracker<> m_press{[this] { update(); }};
};

} // namespace qm::ui
