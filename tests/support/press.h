#pragma once
// Pressing a control the way a user finds it: by the name a screen reader reads and its
// role, among the shown controls under a root.
#include <QAccessible>
#include <QString>
#include <QWidget>

namespace qmtest {

// The accessible interface of the first shown control under `root` with that name and
// role, or null.
QAccessibleInterface *findAccessible(QWidget *root, const QString &name, QAccessible::Role role = QAccessible::Button);

// Clicks the control (a widget of its own gets a mouse click at its centre; a painted part
// its press action). False when there is no such control or it is disabled.
[[nodiscard]] bool press(QWidget *root, const QString &name, QAccessible::Role role = QAccessible::Button);

} // namespace qmtest
