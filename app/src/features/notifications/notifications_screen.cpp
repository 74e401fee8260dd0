#include "features/notifications/notifications_screen.h"
#include "core/api/calls_work.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/links.h"
#include "core/state/watcher.h"
#include "features/shared/cell_body.h"
#include "features/shared/screen_actions.h"
#include "ui/brand/brand_parts.h"
#include "ui/icon.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/lazy_list.h"
#include "ui/layout/skeleton.h"
#include "ui/layout/slot.h"
#include "ui/layout/tappable.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace qm {

namespace notifications {

void refresh()
{
    providers::appContainer->invalidate(providers::notificationsProvider);
    providers::appContainer->invalidate(providers::meProvider);
}

QCoro::Task<> readAll()
{
    try {
        co_await api::markAllNotificationsRead();
    } catch (...) {
        // Ignored: the reload below shows what the service holds.
    }
    refresh();
}

} // namespace notifications

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

QCoro::Task<> markRead(QString id)
{
    try {
        co_await api::markNotificationRead(id);
    } catch (...) {
        co_return; // no toast and no reload
    }
    notifications::refresh();
}

// An icon whose tap area reaches 8 px beyond it on every side.
QWidget *iconTap(const char *icon, ui::ColorRef color, const char *name, std::function<void()> onTap)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(new ui::IconView(ui::Icon(icon), 22, color));
    auto *tap = new ui::Tappable(box, Text::tr(QString::fromLatin1(name)), std::move(onTap));
    tap->setObjectName(QString::fromLatin1(icon));
    return tap;
}

QWidget *notifCard(const QJsonObject &item, std::function<void()> onTap)
{
    const Notif n(item);
    const bool unread = n.unread();
    QList<QWidget *> lines;
    lines << (new AppText(n.title(), TextVariant::label))
                 ->setWeight(unread ? ui::TextWeight::semibold : ui::TextWeight::regular)
                 ->setMaxLines(2);
    if (const auto body = n.body(); body && !body->isEmpty())
        lines << (new AppText(*body, TextVariant::caption))->setMuted()->setMaxLines(3);
    const QString event = i18n::trOr(QStringLiteral("notifications.events.") + n.event(), n.event());
    lines << (new AppText(event + QStringLiteral(" · ") + format::fmtAgo(models::js(item, QStringLiteral("createdAt"))),
                          TextVariant::caption))
                 ->setMuted();
    auto *texts = new ui::VCol(lines, 2);
    auto *dot = new QWidget;
    auto *dotLayout = new QVBoxLayout(dot);
    dotLayout->setContentsMargins(0, 6, 0, 0);
    dotLayout->addWidget(new ui::SeverityDot(models::js(item, QStringLiteral("severity"))));
    QList<QWidget *> parts{dot, texts};
    if (links::resolveRoute(n.href())) {
        auto *chevron = new QWidget;
        chevron->setObjectName(QStringLiteral("chevron"));
        auto *l = new QVBoxLayout(chevron);
        l->setContentsMargins(0, 4, 0, 0);
        l->addWidget(new ui::IconView(ui::Icon("chevron_right"), 16, &AppTheme::textMuted));
        parts << chevron;
    }
    auto *row = new ui::HRow(parts, 12, ui::CrossAxis::start);
    row->setFill(texts);
    auto *card = new ui::GlassCard(row);
    card->setObjectName(n.id());
    card->setOnTap(std::move(onTap));
    if (!unread) {
        auto *fade = new QGraphicsOpacityEffect(card);
        fade->setOpacity(0.75);
        card->setGraphicsEffect(fade);
    }
    return card;
}

} // namespace

NotificationsScreen::NotificationsScreen(QWidget *parent)
    : ui::AppScreen({.onRefresh = [] { screens::startRefresh(providers::notificationsProvider); },
                     .name = Text::tr(QStringLiteral("tabs.notifications"))},
                    {}, parent)
{
    m_header = new ui::Slot;
    addChild(m_header);
    addChild(new screens::CellBody<providers::Map>(
        providers::notificationsProvider,
        [this](const providers::Map &doc) -> QWidget * {
            const auto items = NotificationsResult(doc).items();
            if (items.isEmpty()) {
                ui::EmptyState::Options empty{.icon = ui::Icon("notifications_off"),
                                              .title = Text::tr(QStringLiteral("notifications.empty")),
                                              .text = Text::tr(QStringLiteral("notifications.emptyText"))};
                return new ui::EmptyState(empty);
            }
            ui::LazyList::Rows rows;
            rows.count = int(items.size());
            rows.build = [this, items](int i) {
                const QJsonObject item = items[i].json();
                return notifCard(item, [this, item] { open(item); });
            };
            return new ui::VCol({ui::LazyList::keep(m_list, {.spacing = 8, .estimatedRowHeight = 80}, std::move(rows))}, 0);
        },
        [] { return new ui::SkeletonList(6, 80); }));
    rebuildHeader(0);
    auto *watcher = new state::Watcher(this);
    watcher->watch(providers::notificationsProvider, [this](const state::AsyncValue<providers::Map> &v) {
        // During a reload the count is still the previous reply's.
        rebuildHeader(v.hasValue() ? models::ji(v.value(), QStringLiteral("unread")) : 0);
    });
}

void NotificationsScreen::rebuildHeader(qint64 unread)
{
    if (m_unread == unread)
        return;
    m_unread = unread;
    QList<QWidget *> trailing;
    if (unread > 0)
        trailing << iconTap("done_all", &AppTheme::primary, "notifications.readAll",
                            [] { async::detach(notifications::readAll(), QStringLiteral("notifications")); });
    trailing << iconTap("tune", &AppTheme::textMuted, "settings.push", [this] { screens::open(this, QStringLiteral("/settings/push")); });
    auto *icons = new ui::HRow(trailing, 8, ui::CrossAxis::center);
    const Text subtitle = unread < 1 ? Text::tr(QStringLiteral("notifications.allRead"))
                                     : Text::tr(QStringLiteral("notifications.unread"), {{QStringLiteral("count"), unread}});
    m_header->set(new ui::Header(std::nullopt, Text::tr(QStringLiteral("tabs.notifications")), subtitle, icons));
}

void NotificationsScreen::open(const QJsonObject &item)
{
    const Notif n(item);
    if (n.unread() && !n.id().isEmpty())
        async::detach(markRead(n.id()), QStringLiteral("notifications"));
    if (const auto route = links::resolveRoute(n.href()))
        screens::open(this, *route);
}

} // namespace qm
