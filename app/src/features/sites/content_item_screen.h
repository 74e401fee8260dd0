#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class ContentItemScreen : public PlaceholderPage {
public:
    explicit ContentItemScreen(QString id, QString itemId, QWidget *parent = nullptr)
        : PlaceholderPage(QStringLiteral("content.item"), {{QStringLiteral("id"), id}, {QStringLiteral("itemId"), itemId}}, parent)
    {
    }
};

} // namespace qm
