#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class GeoScreen : public PlaceholderPage {
public:
    explicit GeoScreen(QString id, QWidget *parent = nullptr)
        : PlaceholderPage(QStringLiteral("geo.title"), {{QStringLiteral("id"), id}}, parent)
    {
    }
};

} // namespace qm
