#pragma once
#include "ui/layout/tappable.h"

namespace qm::ui {
class IconView;
}

namespace qm::fix {

// A check box with its text: whether the commit is pushed too.
class PushBox : public ui::Tappable {
    Q_OBJECT
public:
    PushBox(ui::Text text, bool on, std::function<void(bool)> onChanged, QWidget *parent = nullptr);

    bool isOn() const { return m_on; }

    QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }
    void addAccessibleState(QAccessible::State &s) const override
    {
        s.checkable = true;
        s.checked = m_on;
    }

private:
    bool m_on;
};

} // namespace qm::fix
