#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class BacklinksScreen : public PlaceholderPage {
public:
    explicit BacklinksScreen(QString id, QWidget *parent = nullptr)
        : PlaceholderPage(QStringLiteral("backlinks.title"), {{QStringLiteral("id"), id}}, parent)
    {
    }
};

} // namespace qm
