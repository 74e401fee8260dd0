#pragma once
#include "ui/layout/app_screen.h"
#include <optional>

namespace qm {

namespace screens {
class Slot;
}

// Picks the current organisation among the user's. The switch itself (new token, dropped
// caches, reloaded user) is the session's; the page shows the list and the progress mark
// and closes itself when done.
class OrgSwitcherScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit OrgSwitcherScreen(QWidget *parent = nullptr);

    const std::optional<QString> &switching() const { return m_switching; }
    QCoro::Task<> pick(QString id);

private:
    void rebuild();
    void close();

    screens::Slot *m_list;
    std::optional<QString> m_switching;
};

} // namespace qm
