#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class FixScreen : public PlaceholderPage {
public:
    explicit FixScreen(QString id, QString code, QWidget *parent = nullptr)
        : PlaceholderPage(QStringLiteral("fix.title"), {{QStringLiteral("id"), id}, {QStringLiteral("code"), code}}, parent)
    {
    }
};

} // namespace qm
