#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class DeleteAccountScreen : public PlaceholderPage {
public:
    explicit DeleteAccountScreen(QWidget *parent = nullptr) : PlaceholderPage(QStringLiteral("deleteAccount.title"), {}, parent, true)
    {
    }
};

} // namespace qm
