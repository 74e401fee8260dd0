#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class SettingsSessionsScreen : public PlaceholderPage {
public:
    explicit SettingsSessionsScreen(QWidget *parent = nullptr) : PlaceholderPage(QStringLiteral("settings.sessions"), {}, parent)
    {
    }
};

} // namespace qm
