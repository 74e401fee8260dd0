/*
 * Keeps an item's kind as a dynamic property of its widget, and switches item parts only on a
 * change.
 */
#include "ui/layout/virtual_list.h"
#include <QWidget>

namespace qm::ui {

namespace {
constexpr char kKind[] = "qm_itemKind";
} // namespace

int itemKind(const QWidget *item) { return item->property(kKind).toInt(); }

void setItemKind(QWidget *item, int kind) { item->setProperty(kKind, kind); }

void setPartShown(QWidget *part, bool shown)
{
    // isHidden() is the part's own flag, so the test also holds inside a parent not yet shown.
    if (part->isHidden() == shown)
        part->setVisible(shown);
}

} // namespace qm::ui
