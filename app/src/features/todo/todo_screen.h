#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class TodoScreen : public PlaceholderPage {
public:
    explicit TodoScreen(QWidget *parent = nullptr) : PlaceholderPage(QStringLiteral("tabs.todo"), {}, parent)
    {
    }
};

} // namespace qm
