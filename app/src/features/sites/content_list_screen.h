#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class ContentListScreen : public PlaceholderPage {
public:
    explicit ContentListScreen(QString id, QWidget *parent = nullptr)
        : PlaceholderPage(QStringLiteral("content.title"), {{QStringLiteral("id"), id}}, parent)
    {
    }
};

} // namespace qm
