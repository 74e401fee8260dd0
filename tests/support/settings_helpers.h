#pragma once
// What the settings and account screen tests look for on a page.
#include "screen_fixture.h"
#include "ui/feedback/dialogs.h"
#include "ui/layout/app_list_item.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"

namespace qmtest {

inline qm::ui::ConfirmDialog *confirmDialog(const QWidget *root)
{
    settle();
    return root->findChild<qm::ui::ConfirmDialog *>();
}

} // namespace qmtest
