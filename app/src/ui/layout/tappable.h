#pragma once
#include "ui/kit_widget.h"
#include "ui/language.h"
#include "ui/press_tracker.h"
#include <functional>

namespace qm::ui {

// Makes a small view a button (mouse, Space and Enter), named for assistive technology.
class Tappable : public KitWidget {
    Q_OBJECT
public:
    Tappable(QWidget *child, Text name, std::function<void()> onTap, QWidget *parent = nullptr);
    // A row refilled for other data names its tappable anew.
    void setName(Text name);

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleText() const override { return m_name.str(); }
    bool accessiblePressable() const override { return true; }
    void accessiblePress() override { tap(); }

protected:
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void languageChanged() override { notifyAccessibleText(); }

private:
    void tap();
    Text m_name;
    std::function<void()> m_onTap;
    PressTracker<> m_press;
};

} // namespace qm::ui
