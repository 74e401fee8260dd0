#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class BillingScreen : public PlaceholderPage {
public:
    explicit BillingScreen(QWidget *parent = nullptr) : PlaceholderPage(QStringLiteral("billing.title"), {}, parent)
    {
    }
};

} // namespace qm
