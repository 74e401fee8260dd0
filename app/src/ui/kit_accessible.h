#pragma once
#include "ui/kit_widget.h"
#include <QAccessibleWidget>

namespace qm::ui {

// What assistive technology reads of a kit widget: its role, the shown text as name (and,
// for painted text, through the text interface too, so readers that ask for the text get
// it), its state and the press action. Gauges and bars are read-only: their value is in
// their name, and they have no value interface, for which the toolkit's bridge would offer
// increase and decrease actions that do nothing. Widgets with parts of their own derive from it.
class KitAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit KitAccessible(KitWidget *w);

    KitWidget *kitWidget() const { return static_cast<KitWidget *>(widget()); }

    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    // text (read-only, no selection, no caret)
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override { return int(shownText().size()); }
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override;

    // action
    QStringList actionNames() const override;
    void doAction(const QString &name) override;

protected:
    QString shownText() const;
};

} // namespace qm::ui
