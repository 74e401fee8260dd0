/*
 * Builds a notification's card in two steps: the constructor lays out the widgets that its parts
 * call for, then fill() puts in the texts, tone and tap handler. What depends on the parts, such
 * as the title's weight and the fading, is set once and never changed by refill(). A card can
 * therefore take over another notification only when partsOf() gives the same value for both.
 */
#include "features/notifications/notification_card.h"
#include "core/api/models.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/links.h"
#include "ui/brand/brand_parts.h"
#include "ui/icon.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/rows.h"
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace qm::notifications {

namespace {

using ui::AppText;
using ui::TextVariant;

// Bits that add up to one number: a read notification with a body and a link is 1 + 2 = 3, the
// same one unread is 7.
enum NotificationPart { bodyPart = 1, chevronPart = 2, unreadPart = 4 };

// A child laid out this far below the top of its column.
QWidget *lowered(QWidget *child, int top)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, top, 0, 0);
    layout->addWidget(child);
    return box;
}

} // namespace

int NotificationCard::partsOf(const QJsonObject &item)
{
    const Notif n(item);
    const auto body = n.body();
    // An empty body counts as none, and a link counts only when it resolves to a route, so no
    // chevron promises a page that cannot open.
    return (body && !body->isEmpty() ? bodyPart : 0) | (links::resolveRoute(n.href()) ? chevronPart : 0) | (n.unread() ? unreadPart : 0);
}

NotificationCard::NotificationCard(const QJsonObject &item, std::function<void()> onTap, QWidget *parent)
    : ui::GlassCard(nullptr, parent), m_parts(partsOf(item))
{
    const bool unread = m_parts & unreadPart;
    QList<QWidget *> lines;
    lines << (m_title = (new AppText(QString(), TextVariant::label))
                            ->setWeight(unread ? ui::TextWeight::semibold : ui::TextWeight::regular)
                            ->setMaxLines(2));
    if (m_parts & bodyPart)
        lines << (m_body = (new AppText(QString(), TextVariant::caption))->setMuted()->setMaxLines(3));
    lines << (m_meta = (new AppText(QString(), TextVariant::caption))->setMuted());
    auto *texts = new ui::VCol(lines, 2);
    // The tone is empty until fill() sets it from the severity.
    m_dot = new ui::SeverityDot(QString());
    QList<QWidget *> parts{lowered(m_dot, 6), texts};
    if (m_parts & chevronPart) {
        QWidget *chevron = lowered(new ui::IconView(ui::Icon("chevron_right"), 16, &AppTheme::textMuted), 4);
        chevron->setObjectName(QStringLiteral("chevron"));
        parts << chevron;
    }
    auto *row = new ui::HRow(parts, 12, ui::CrossAxis::start);
    row->setFill(texts);
    setChild(row);
    if (!unread) {
        auto *fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.75);
        setGraphicsEffect(fade);
    }
    fill(item, std::move(onTap));
}

bool NotificationCard::refill(const QJsonObject &item, std::function<void()> onTap)
{
    // Compared before anything is touched, so a refused card still shows its old notification
    // whole.
    if (partsOf(item) != m_parts)
        return false;
    fill(item, std::move(onTap));
    return true;
}

void NotificationCard::fill(const QJsonObject &item, std::function<void()> onTap)
{
    const Notif n(item);
    m_title->setText(n.title());
    // m_body exists only when the parts include a body, and refill() lets through only equal
    // parts, so the optional read here holds a value.
    if (m_body)
        m_body->setText(*n.body());
    const QString event = n.event();
    m_meta->setText(i18n::trOr(QStringLiteral("notifications.events.") + event, event) + QStringLiteral(" · ")
                    + format::fmtAgo(models::js(item, QStringLiteral("createdAt"))));
    m_dot->setTone(ui::severityTone(models::js(item, QStringLiteral("severity"))));
    setObjectName(n.id());
    // Replaced along with the texts, or a refilled card would open the notification it showed
    // before.
    setOnTap(std::move(onTap));
}

} // namespace qm::notifications
