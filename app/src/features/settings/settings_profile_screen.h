#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class SettingsProfileScreen : public PlaceholderPage {
public:
    explicit SettingsProfileScreen(QWidget *parent = nullptr) : PlaceholderPage(QStringLiteral("settings.profile"), {}, parent)
    {
    }
};

} // namespace qm
