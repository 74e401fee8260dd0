#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class CompetitorsScreen : public PlaceholderPage {
public:
    explicit CompetitorsScreen(QString id, QString domain, QWidget *parent = nullptr)
        : PlaceholderPage(QStringLiteral("competitors.title"), {{QStringLiteral("id"), id}, {QStringLiteral("domain"), domain}}, parent)
    {
    }
};

} // namespace qm
