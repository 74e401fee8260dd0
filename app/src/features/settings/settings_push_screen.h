#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class SettingsPushScreen : public PlaceholderPage {
public:
    explicit SettingsPushScreen(QWidget *parent = nullptr) : PlaceholderPage(QStringLiteral("settings.push"), {}, parent)
    {
    }
};

} // namespace qm
