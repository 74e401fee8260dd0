#pragma once
#include "ui/kit_widget.h"
#include "ui/language.h"
#include "ui/press_tracker.h"
#include <functional>

namespace qm::screens {

// Makes a small view a button (mouse, Space and Enter), named for assistive technology.
class Tappable : public ui::KitWidget {
    Q_OBJECT
public:
    Tappable(QWidget *child, ui::Text name, std::function<void()> onTap, QWidget *parent = nullptr);
    // A row refilled for other data names its tappable anew.
    void setName(ui::Text name);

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
    ui::Text m_name;
    std::function<void()> m_onTap;
    ui::PressTracker<> m_press;
};

} // namespace qm::screens
