#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class KeywordScreen : public PlaceholderPage {
public:
    explicit KeywordScreen(QString id, QString kwId, QWidget *parent = nullptr)
        : PlaceholderPage(QStringLiteral("keywords.keyword"), {{QStringLiteral("id"), id}, {QStringLiteral("kwId"), kwId}}, parent)
    {
    }
};

} // namespace qm
