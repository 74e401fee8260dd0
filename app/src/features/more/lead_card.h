#pragma once
#include "ui/primitives/glass_card.h"
#include <QJsonObject>
#include <functional>

namespace qm::ui {
class AppBadge;
class AppButton;
class AppText;
} // namespace qm::ui

namespace qm::more {

// A lead's card on the leads page: status, rating and site badges with the age, the name,
// address and search, and the contact buttons; a tap opens the lead. The lazy list refills
// a card that scrolled away for another lead of the same parts.
class LeadCard : public ui::GlassCard {
    Q_OBJECT
public:
    LeadCard(const QJsonObject &lead, std::function<void()> onTap, QWidget *parent = nullptr);

    // Shows another lead; false when that one's card has other parts (built anew then).
    bool refill(const QJsonObject &lead, std::function<void()> onTap);

private:
    static int shapeOf(const QJsonObject &lead);
    void fill(const QJsonObject &lead, std::function<void()> onTap);

    int m_shape;
    ui::AppBadge *m_status;
    ui::AppBadge *m_rating = nullptr;
    ui::AppBadge *m_site = nullptr;
    ui::AppText *m_age;
    ui::AppText *m_name;
    ui::AppText *m_address = nullptr;
    ui::AppText *m_query;
    ui::AppButton *m_call = nullptr;
    ui::AppButton *m_chat = nullptr;
    ui::AppButton *m_mail = nullptr;
    ui::AppButton *m_web = nullptr;
};

} // namespace qm::more
