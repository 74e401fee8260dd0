#pragma once
#include "ui/layout/app_screen.h"
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <optional>

namespace qm {

namespace ui {
class LazyList;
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

    QPointer<ui::LazyList> m_list;
    std::optional<QString> m_switching;
    // What the cards show now.
    bool m_built = false;
    QList<QJsonObject> m_shownOrgs;
    std::optional<QString> m_shownCurrent;
    std::optional<QString> m_shownSwitching;
};

} // namespace qm
