#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class OrgSwitcherScreen : public PlaceholderPage {
public:
    explicit OrgSwitcherScreen(QWidget *parent = nullptr) : PlaceholderPage(QStringLiteral("org.switchTitle"), {}, parent, true)
    {
    }
};

} // namespace qm
