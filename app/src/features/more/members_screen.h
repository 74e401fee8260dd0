#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class MembersScreen : public PlaceholderPage {
public:
    explicit MembersScreen(QWidget *parent = nullptr) : PlaceholderPage(QStringLiteral("members.title"), {}, parent)
    {
    }
};

} // namespace qm
