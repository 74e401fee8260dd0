#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class KeywordsScreen : public PlaceholderPage {
public:
    explicit KeywordsScreen(QString id, QWidget *parent = nullptr)
        : PlaceholderPage(QStringLiteral("keywords.title"), {{QStringLiteral("id"), id}}, parent)
    {
    }
};

} // namespace qm
