#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class NotificationsScreen : public PlaceholderPage {
public:
    explicit NotificationsScreen(QWidget *parent = nullptr) : PlaceholderPage(QStringLiteral("tabs.notifications"), {}, parent)
    {
    }
};

} // namespace qm
