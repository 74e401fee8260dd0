#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class TrafficScreen : public PlaceholderPage {
public:
    explicit TrafficScreen(QString id, QWidget *parent = nullptr)
        : PlaceholderPage(QStringLiteral("traffic.title"), {{QStringLiteral("id"), id}}, parent)
    {
    }
};

} // namespace qm
