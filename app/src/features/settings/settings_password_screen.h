#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class SettingsPasswordScreen : public PlaceholderPage {
public:
    explicit SettingsPasswordScreen(QWidget *parent = nullptr) : PlaceholderPage(QStringLiteral("settings.password"), {}, parent)
    {
    }
};

} // namespace qm
