#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class MonitorsScreen : public PlaceholderPage {
public:
    explicit MonitorsScreen(QString id, QWidget *parent = nullptr)
        : PlaceholderPage(QStringLiteral("monitors.title"), {{QStringLiteral("id"), id}}, parent)
    {
    }
};

} // namespace qm
