/*
 * Finds a control by walking the accessibility tree depth first, then presses it by mouse or by
 * its accessible action. A true result means the press was sent, not that anything came of it.
 */
#include "press.h"
#include <QCoreApplication>
#include <QTest>

namespace qmtest {

namespace {

QAccessibleInterface *search(QAccessibleInterface *at, const QString &name, QAccessible::Role role, int depth)
{
    // An invisible node hides its whole subtree from the search, and the depth limit ends a
    // runaway descent.
    if (!at || at->state().invisible || depth > 64)
        return nullptr;
    if (at->role() == role && at->text(QAccessible::Name) == name)
        return at;
    for (int i = 0; i < at->childCount(); ++i)
        if (QAccessibleInterface *found = search(at->child(i), name, role, depth + 1))
            return found;
    return nullptr;
}

} // namespace

QAccessibleInterface *findAccessible(QWidget *root, const QString &name, QAccessible::Role role)
{
    QCoreApplication::processEvents(); // views put into a shown page appear at the next turn
    return search(QAccessible::queryAccessibleInterface(root), name, role, 0);
}

bool press(QWidget *root, const QString &name, QAccessible::Role role)
{
    QAccessibleInterface *control = findAccessible(root, name, role);
    if (!control || control->state().disabled)
        return false;
    auto *widget = qobject_cast<QWidget *>(control->object());
    // Only an interface that is the widget's own gets the mouse; for any other, the widget's
    // centre could be the wrong place to click.
    if (widget && QAccessible::queryAccessibleInterface(widget) == control) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        return true;
    }
    QAccessibleActionInterface *actions = control->actionInterface();
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

} // namespace qmtest
