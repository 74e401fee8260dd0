#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class ConnectScreen : public PlaceholderPage {
public:
    explicit ConnectScreen(QWidget *parent = nullptr) : PlaceholderPage(QStringLiteral("connect.title"), {}, parent)
    {
    }
};

} // namespace qm
