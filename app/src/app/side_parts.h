#pragma once
#include "app/sidebar_model.h"
#include "ui/kit_widget.h"
#include "ui/press_tracker.h"
#include <QFont>
#include <functional>

class QVariantAnimation;

namespace qm {

// One sidebar entry: leading icon, status dot or accent mark, the label and a counter;
// hover and selection highlights fade over 100 ms.
class SideItem : public ui::KitWidget {
    Q_OBJECT
public:
    SideItem(desktop_frame::SideEntry entry, std::function<void()> onTap, QWidget *parent = nullptr);

    const desktop_frame::SideEntry &entry() const { return m_entry; }
    // The same place with what it shows now: repainted only where it changed.
    void setEntry(desktop_frame::SideEntry entry, std::function<void()> onTap);
    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    // The label and, when drawn, the counter as drawn ("To-do, 7").
    QString accessibleText() const override;
    bool accessiblePressable() const override { return true; }
    void accessiblePress() override { tap(); }
    void addAccessibleState(QAccessible::State &s) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    void tap();
    void setHovered(bool hovered);
    qreal targetHighlight() const;

    const QString &elidedLabel(const QFont &font, qreal width);

    desktop_frame::SideEntry m_entry;
    // The label as last drawn: eliding measures it glyph by glyph, and a fading highlight
    // repaints the entry many times at one width.
    struct Elided {
        QString label;
        QFont font;
        qreal width = -1;
        QString text;
    } m_elided;
    std::function<void()> m_onTap;
    bool m_hovered = false;
    qreal m_highlight = 0;
    QVariantAnimation *m_anim;
    ui::PressTracker<> m_press;
};

// The sidebar's head: the mark, the organisation and the product name, a chevron.
class OrgHeader : public ui::KitWidget {
    Q_OBJECT
public:
    OrgHeader(std::function<void()> onTap, QWidget *parent = nullptr);
    void setLabel(const QString &label);
    const QString &label() const { return m_label; }
    QSize sizeHint() const override { return {240, 60}; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    // An organisation without a name still reads as what the header shows under it.
    QString accessibleText() const override { return m_label.isEmpty() ? QStringLiteral("Quillmor") : m_label; }
    bool accessiblePressable() const override { return true; }
    void accessiblePress() override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    QString m_label;
    std::function<void()> m_onTap;
    bool m_hovered = false;
    ui::PressTracker<> m_press;
};

// The sidebar's foot: avatar letter, the user's name and the plan with the version.
class UserRow : public ui::KitWidget {
    Q_OBJECT
public:
    UserRow(std::function<void()> onTap, QWidget *parent = nullptr);
    void setUser(const QString &name, const QString &caption);
    const QString &name() const { return m_name; }
    const QString &caption() const { return m_caption; }
    QSize sizeHint() const override { return {240, 56}; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleText() const override { return m_name.isEmpty() ? m_caption : m_name + QStringLiteral(", ") + m_caption; }
    bool accessiblePressable() const override { return true; }
    void accessiblePress() override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    QString m_name;
    QString m_caption;
    std::function<void()> m_onTap;
    bool m_hovered = false;
    ui::PressTracker<> m_press;
};

} // namespace qm
