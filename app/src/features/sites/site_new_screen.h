#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class SiteNewScreen : public PlaceholderPage {
public:
    explicit SiteNewScreen(QWidget *parent = nullptr) : PlaceholderPage(QStringLiteral("sites.add"), {}, parent)
    {
    }
};

} // namespace qm
