#pragma once
#include "core/theme.h"
#include "ui/kit_palette.h"
#include <QAccessible>
#include <QWidget>
#include <optional>

namespace qm::ui {

// The base of the kit's painted widgets: the current theme set and kit colours for the
// widget's tree, hooks for theme and language switches, and what assistive technology
// reads (role, the shown text, state, the press action) through one accessible interface.
class KitWidget : public QWidget {
    Q_OBJECT
public:
    explicit KitWidget(QWidget *parent = nullptr);
    ~KitWidget() override;

    const AppTheme &th() const { return ThemeX::th(this); }
    KitPalette kit() const { return KitPalette::of(this); }

    virtual QAccessible::Role accessibleRole() const { return QAccessible::Client; }
    // The text a sighted user reads on the widget; empty: the accessible name set by hand.
    virtual QString accessibleText() const { return {}; }
    virtual bool accessiblePressable() const { return false; }
    virtual void accessiblePress() {}
    virtual void addAccessibleState(QAccessible::State &) const {}
    // Painted parts that act on their own (a link in a text, a choice of a picker) are
    // children of the widget's interface, after its child widgets.
    struct AccessiblePart {
        QAccessible::Role role = QAccessible::Button;
        QString name;
        QString description;
        bool selected = false;
        bool focused = false;
    };
    virtual int accessiblePartCount() const { return 0; }
    virtual AccessiblePart accessiblePart(int) const { return {}; }
    virtual void pressAccessiblePart(int) {}
    QAccessibleInterface *accessiblePartInterface(int index);
    // Paints a surface of its own (a card, a page, a field box): glows of the widgets on it
    // are drawn on it rather than further out.
    virtual bool paintsSurface() const { return false; }
    // A widget with accessible parts of its own (painted segments) makes its interface.
    virtual QAccessibleInterface *createAccessible() { return nullptr; }

Q_SIGNALS:
    // The shown text changed (assistive technology is told through a name-change event).
    void accessibleTextChanged();

protected:
    // After the theme of the tree changed (every step of a blend); repaint is already queued.
    virtual void themeChanged() {}
    // After the current language changed.
    virtual void languageChanged() {}
    // Tells assistive technology that the shown text changed.
    void notifyAccessibleText();
    // Tells assistive technology that the states set in `changed` may have changed.
    void notifyAccessibleState(QAccessible::State changed);

    void changeEvent(QEvent *event) override;
    // A double press acts once (press_gate.h): its rest reaches no kit widget's handlers.
    bool event(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QList<QAccessible::Id> m_partIds;
};

// Installs the accessible interface factory of the kit (done by the first KitWidget).
void installKitAccessibility();

} // namespace qm::ui
