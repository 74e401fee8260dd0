#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class LeadsScreen : public PlaceholderPage {
public:
    explicit LeadsScreen(QWidget *parent = nullptr) : PlaceholderPage(QStringLiteral("leads.title"), {}, parent)
    {
    }
};

} // namespace qm
