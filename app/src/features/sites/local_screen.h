#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class LocalScreen : public PlaceholderPage {
public:
    explicit LocalScreen(QString id, QWidget *parent = nullptr)
        : PlaceholderPage(QStringLiteral("local.title"), {{QStringLiteral("id"), id}}, parent)
    {
    }
};

} // namespace qm
