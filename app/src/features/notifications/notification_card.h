#pragma once
#include "ui/primitives/glass_card.h"
#include <QJsonObject>
#include <functional>

namespace qm::ui {
class AppText;
class Dot;
} // namespace qm::ui

namespace qm::notifications {

// One notification's card: the severity's dot, the title (semibold while unread), the body,
// the event and its age, and a chevron when its link leads to a page; a read one is faded.
// The lazy list refills a card that scrolled away for a notification of the same parts.
class NotificationCard : public ui::GlassCard {
    Q_OBJECT
public:
    NotificationCard(const QJsonObject &item, std::function<void()> onTap, QWidget *parent = nullptr);

    // Shows another notification; false when that one's card has other parts (built anew then).
    bool refill(const QJsonObject &item, std::function<void()> onTap);
    // Which parts a notification's card shows (its kind in the lazy list).
    static int partsOf(const QJsonObject &item);

private:
    void fill(const QJsonObject &item, std::function<void()> onTap);

    int m_parts;
    ui::Dot *m_dot;
    ui::AppText *m_title;
    ui::AppText *m_body = nullptr;
    ui::AppText *m_meta;
};

} // namespace qm::notifications
