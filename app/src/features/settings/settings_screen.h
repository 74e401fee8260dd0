#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class SettingsScreen : public PlaceholderPage {
public:
    explicit SettingsScreen(QWidget *parent = nullptr) : PlaceholderPage(QStringLiteral("settings.title"), {}, parent)
    {
    }
};

} // namespace qm
