/*
 * Finds buttons, list rows, badges and the confirm dialog under a widget, so that tests can press
 * and read a page by what it shows. The button, row and badge lookups first let pending work
 * settle, then skip widgets that are hidden within their window. Buttons and badges are looked up
 * once, so callers poll with spinUntil when a page is still loading; the row lookup polls by
 * itself.
 */
#pragma once
// What the settings and account screen tests look for on a page.
#include "screen_fixture.h"
#include "ui/feedback/dialogs.h"
#include "ui/layout/app_list_item.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"

namespace qmtest {

inline const QString kEmail = QStringLiteral("demo@quillmor.example");
inline const QString kPassword = QStringLiteral("demo-pass-2026");

// Gives the first visible match, or null when there is none, so wait for the button before
// pressing it.
inline qm::ui::AppButton *buttonLabelled(const QWidget *w, const QString &label)
{
    settle();
    for (auto *b : w->findChildren<qm::ui::AppButton *>())
        if (b->label() == label && b->isVisibleTo(w->window()))
            return b;
    return nullptr;
}

inline QList<qm::ui::AppButton *> buttonsLabelled(const QWidget *w, const QString &label)
{
    settle();
    QList<qm::ui::AppButton *> out;
    for (auto *b : w->findChildren<qm::ui::AppButton *>())
        if (b->label() == label && b->isVisibleTo(w->window()))
            out << b;
    return out;
}

// The page may be rebuilding: the new rows show at the next turns of the event loop.
inline qm::ui::AppListItem *rowTitled(const QWidget *w, const QString &title)
{
    qm::ui::AppListItem *found = nullptr;
    const bool shown = spinUntil([&] {
        settle();
        // The assignment inside the return stores the row and yields true in one step, which ends
        // the polling. The row still belongs to the page and may go when the page rebuilds.
        for (auto *r : w->findChildren<qm::ui::AppListItem *>())
            if (r->titleText() == title && r->isVisibleTo(w->window()))
                return (found = r) != nullptr;
        return false;
    }, 1000);
    return shown ? found : nullptr;
}

inline QStringList badgeTexts(const QWidget *w)
{
    settle();
    QStringList out;
    for (auto *b : w->findChildren<qm::ui::AppBadge *>())
        if (b->isVisibleTo(w->window()))
            out << b->shownText();
    return out;
}

inline bool hasText(const QWidget *w, const QString &text) { return textsIn(w).contains(text); }

// Pass the root window, as the tests do, not the page. Visibility is not checked here, and null
// means no dialog exists under the root.
inline qm::ui::ConfirmDialog *confirmDialog(const QWidget *root)
{
    settle();
    return root->findChild<qm::ui::ConfirmDialog *>();
}

} // namespace qmtest
