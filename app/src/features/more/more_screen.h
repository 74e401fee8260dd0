#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class MoreScreen : public PlaceholderPage {
public:
    explicit MoreScreen(QWidget *parent = nullptr) : PlaceholderPage(QStringLiteral("tabs.more"), {}, parent)
    {
    }
};

} // namespace qm
