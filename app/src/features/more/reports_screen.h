#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class ReportsScreen : public PlaceholderPage {
public:
    explicit ReportsScreen(QWidget *parent = nullptr) : PlaceholderPage(QStringLiteral("reports.title"), {}, parent)
    {
    }
};

} // namespace qm
