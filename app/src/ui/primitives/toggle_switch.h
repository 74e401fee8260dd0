#pragma once
#include "ui/kit_widget.h"
#include "ui/language.h"
#include "ui/press_tracker.h"
#include <functional>

class QVariantAnimation;

namespace qm::ui {

// How the off track is drawn: `outlined` sits on a list row (a bordered track, no motion),
// `filled` on a card (a line-coloured track; the knob slides).
enum class SwitchLook { filled, outlined };

// An on/off switch (44 by 26), named for assistive technology by `name`. A tap (mouse,
// Space, Enter) moves it and tells `onChanged`; a `controlled` switch only tells, and its
// owner shows the new position with setOn.
class ToggleSwitch : public KitWidget {
    Q_OBJECT
public:
    struct Options {
        Text name = {};
        bool on = false;
        std::function<void(bool)> onChanged = {};
        bool controlled = false;
        SwitchLook look = SwitchLook::filled;
    };
    explicit ToggleSwitch(Options options, QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    void toggle();

    QSize sizeHint() const override { return {44, 26}; }
    QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }
    QString accessibleText() const override { return m_options.name.str(); }
    bool accessiblePressable() const override { return true; }
    void accessiblePress() override { toggle(); }
    void addAccessibleState(QAccessible::State &s) const override;

Q_SIGNALS:
    void toggled(bool on);

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void languageChanged() override { notifyAccessibleText(); }

private:
    void paintOutlined(QPainter &p, const AppTheme &t);
    void paintFilled(QPainter &p, const AppTheme &t);

    Options m_options;
    bool m_on;
    qreal m_pos;
    QVariantAnimation *m_anim = nullptr;
    PressTracker<> m_press;
};

} // namespace qm::ui
