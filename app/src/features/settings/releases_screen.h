#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class ReleasesScreen : public PlaceholderPage {
public:
    explicit ReleasesScreen(QWidget *parent = nullptr) : PlaceholderPage(QStringLiteral("releases.title"), {}, parent)
    {
    }
};

} // namespace qm
