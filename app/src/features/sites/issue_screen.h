#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class IssueScreen : public PlaceholderPage {
public:
    explicit IssueScreen(QString id, QString code, QWidget *parent = nullptr)
        : PlaceholderPage(QStringLiteral("issues.title"), {{QStringLiteral("id"), id}, {QStringLiteral("code"), code}}, parent)
    {
    }
};

} // namespace qm
