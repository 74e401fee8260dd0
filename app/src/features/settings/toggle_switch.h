#pragma once
#include "ui/kit_widget.h"
#include <functional>

namespace qm::settings {

// An on/off switch (44 by 26) for the trailing side of a list row. A tap tells the new
// position; the owner shows it with setOn (the push page moves it at once).
class ToggleSwitch : public ui::KitWidget {
    Q_OBJECT
public:
    ToggleSwitch(bool on, QString name, std::function<void(bool)> onChanged, QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    void toggle();

    QSize sizeHint() const override { return {44, 26}; }
    QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }
    QString accessibleText() const override { return m_name; }
    bool accessiblePressable() const override { return true; }
    void accessiblePress() override { toggle(); }
    void addAccessibleState(QAccessible::State &s) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    bool m_on;
    QString m_name;
    std::function<void(bool)> m_onChanged;
};

} // namespace qm::settings
