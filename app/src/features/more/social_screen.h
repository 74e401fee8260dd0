#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class SocialScreen : public PlaceholderPage {
public:
    explicit SocialScreen(QWidget *parent = nullptr) : PlaceholderPage(QStringLiteral("social.title"), {}, parent)
    {
    }
};

} // namespace qm
