#pragma once
#include "ui/icon.h"
#include "ui/kit_widget.h"
#include "ui/press_tracker.h"
#include <QList>
#include <QPointer>
#include <functional>

class QStackedLayout;
class QHBoxLayout;

namespace qm {

class DesktopFrame;
namespace router {
class ShellContext;
}

// One button of the bottom tab bar: icon with its counter, the label below.
class TabButton : public ui::KitWidget {
    Q_OBJECT
public:
    TabButton(ui::Icon icon, QString labelKey, std::function<void()> onTap, QWidget *parent = nullptr);

    void setSelected(bool selected);
    void setBadge(qint64 badge);
    bool isSelected() const { return m_selected; }
    qint64 badge() const { return m_badge; }
    // The counter as drawn; empty when hidden.
    QString badgeText() const;
    QString label() const;

    QSize sizeHint() const override { return {72, 60}; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    // The label and, when drawn, the counter ("To-do, 9").
    QString accessibleText() const override
    {
        const QString count = badgeText();
        return count.isEmpty() ? label() : label() + QStringLiteral(", ") + count;
    }
    bool accessiblePressable() const override { return true; }
    void accessiblePress() override;
    void addAccessibleState(QAccessible::State &s) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void languageChanged() override;

private:
    ui::Icon m_icon;
    QString m_labelKey;
    std::function<void()> m_onTap;
    bool m_selected = false;
    qint64 m_badge = 0;
    ui::PressTracker<> m_press;
};

// The frame of the seven tab branches: the desktop frame with its sidebar from a window
// width of 900 on, else the current branch above a bar of five tab buttons.
class TabsShell : public ui::KitWidget {
    Q_OBJECT
public:
    explicit TabsShell(router::ShellContext *context, QWidget *parent = nullptr);

    bool showsSidebar() const { return m_wide; }
    DesktopFrame *frame() const { return m_frame; }
    QList<TabButton *> buttons() const { return m_buttons; }

    static constexpr int kBreakpoint = 900;

protected:
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void applyLayout();
    void follow();
    void tapped(int index);

    QPointer<router::ShellContext> m_context;
    QStackedLayout *m_modes;
    DesktopFrame *m_frame;
    QWidget *m_narrow;
    QWidget *m_bar;
    QList<TabButton *> m_buttons;
    bool m_wide = false;
    bool m_laidOut = false;
};

} // namespace qm
