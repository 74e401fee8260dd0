#pragma once
#include "ui/primitives/glass_card.h"
#include <QJsonObject>
#include <functional>

namespace qm::ui {
class AppText;
class IconView;
class PlanBadge;
} // namespace qm::ui

namespace qm::more {

class InitialTile;

// One organisation of the switcher: its letter, name, role, plan and mark. A card is
// refilled in place for another organisation or mark, so a press held on it survives a
// refresh of the list (a card built anew under the pointer would drop it).
class OrgCard : public ui::GlassCard {
    Q_OBJECT
public:
    enum class Mark { none, current, switching };
    struct In {
        QJsonObject org;
        bool isCurrent = false;
        Mark mark = Mark::none;
    };

    explicit OrgCard(std::function<void(const QString &id)> onPick, QWidget *parent = nullptr);
    void refill(const In &in);
    const QString &orgId() const { return m_id; }

private:
    std::function<void(const QString &)> m_onPick;
    QString m_id;
    InitialTile *m_tile;
    ui::AppText *m_name;
    ui::AppText *m_role;
    ui::PlanBadge *m_plan;
    ui::IconView *m_mark;
};

} // namespace qm::more
