#pragma once
#include "app/placeholder_page.h"

namespace qm {

// Stands in for the page until its screen is built: shows the title and the arguments.
class VerifyEmailScreen : public PlaceholderPage {
public:
    explicit VerifyEmailScreen(QWidget *parent = nullptr) : PlaceholderPage(QStringLiteral("verify.title"), {}, parent, true)
    {
    }
};

} // namespace qm
