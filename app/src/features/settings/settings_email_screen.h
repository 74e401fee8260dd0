#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class SettingsEmailScreen : public PlaceholderPage {
public:
    explicit SettingsEmailScreen(QWidget *parent = nullptr) : PlaceholderPage(QStringLiteral("settings.email"), {}, parent)
    {
    }
};

} // namespace qm
