#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class AssistantScreen : public PlaceholderPage {
public:
    explicit AssistantScreen(QWidget *parent = nullptr) : PlaceholderPage(QStringLiteral("assistant.brand"), {}, parent)
    {
    }
};

} // namespace qm
