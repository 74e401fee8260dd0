#pragma once
#include "core/api/providers.h"
#include "features/shared/cell_body.h"
#include "ui/layout/app_screen.h"
#include <optional>

namespace qm {

namespace ui {
class Slot;
}

// The home page: a greeting, the e-mail reminder, and the organisation at a glance, each
// block leading on to its screen. It keeps no state of its own; it follows the session,
// the overview document and the site list.
class OverviewScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit OverviewScreen(QWidget *parent = nullptr);

private:
    void rebuildTop();
    QWidget *buildBody(const providers::Map &overview);

    std::optional<providers::Rows> m_sites;
    ui::Slot *m_top;
    screens::CellBody<providers::Map> *m_body;
};

} // namespace qm
