#pragma once
#include "ui/layout/app_screen.h"

namespace qm {

// The router's page for a location that matches no route: the way back to the overview.
class NotFoundScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit NotFoundScreen(QWidget *parent = nullptr);
};

} // namespace qm
