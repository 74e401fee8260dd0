/*
 * Lists the notifications under a header that tells how many are unread. Both parts read
 * notificationsProvider: CellBody builds the list from it, and a watcher rebuilds the header when
 * the count changes. Tapping a card runs open(), which marks an unread one as read in the
 * background and goes to its page if the link resolves. Marking one or all ends in refresh(),
 * which invalidates the provider, so the new state comes from a reload and not from editing the
 * list here.
 */
#include "features/notifications/notifications_screen.h"
#include "core/api/calls_work.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/i18n.h"
#include "core/links.h"
#include "core/state/watcher.h"
#include "features/notifications/notification_card.h"
#include "features/shared/cell_body.h"
#include "features/shared/screen_actions.h"
#include "ui/brand/brand_parts.h"
#include "ui/icon.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/lazy_list.h"
#include "ui/layout/skeleton.h"
#include "ui/layout/slot.h"
#include "ui/layout/tappable.h"
#include "ui/metrics.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/rows.h"
#include <QVBoxLayout>

namespace qm {

namespace notifications {

void refresh()
{
    // The user's data is reloaded along with the list, so the two do not drift apart after a
    // change of what is read.
    providers::appContainer->invalidate(providers::notificationsProvider);
    providers::appContainer->invalidate(providers::meProvider);
}

QCoro::Task<> readAll()
{
    try {
        // Awaited before the reload below, which would otherwise be able to fetch the list from
        // before the change.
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

// Takes the id by value: the coroutine is detached and goes on after open() has returned, when a
// reference to the caller's string would dangle.
QCoro::Task<> markRead(QString id)
{
    try {
        co_await api::markNotificationRead(id);
    } catch (...) {
        // Unlike readAll(), a failure leaves the list as it is, and the card stays unread.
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

} // namespace

NotificationsScreen::NotificationsScreen(QWidget *parent)
    : ui::AppScreen({.onRefresh = [] { screens::startRefresh(providers::notificationsProvider); },
                     .name = Text::tr(QStringLiteral("tabs.notifications"))},
                    {}, parent)
{
    // The slot is added before the list so that the header keeps its place above it, however often
    // its content is replaced.
    m_header = new ui::Slot;
    addChild(m_header);
    addChild(new screens::CellBody<providers::NotificationList>(
        providers::notificationsProvider,
        [this](const providers::NotificationList &list) -> QWidget * {
            // A notification is decoded when its card comes into view.
            const providers::Rows items = list.items;
            if (items.isEmpty()) {
                ui::EmptyState::Options empty{.icon = ui::Icon("notifications_off"),
                                              .title = Text::tr(QStringLiteral("notifications.empty")),
                                              .text = Text::tr(QStringLiteral("notifications.emptyText"))};
                return new ui::EmptyState(empty);
            }
            // Rows are made from their index when they come into view, or a card that
            // scrolled away is refilled for them.
            ui::LazyList::Rows rows;
            rows.count = items.size();
            // The lambdas hold their own copy of the items, since the list calls them long after
            // this builder has returned. Each tap handler likewise keeps the one item it opens.
            rows.build = [this, items](int i) -> QWidget * {
                const QJsonObject item = items.at(i);
                return new notifications::NotificationCard(item, [this, item] { open(item); });
            };
            // False when the row is no notification card or its parts differ; the item is then not
            // shown in that row.
            rows.rebind = [this, items](QWidget *row, int i) {
                auto *card = qobject_cast<notifications::NotificationCard *>(row);
                const QJsonObject item = items.at(i);
                return card && card->refill(item, [this, item] { open(item); });
            };
            // The same number that refill() compares, so rows of one kind can take over each
            // other's cards. An unread item and a read one differ by 4 and never share a kind.
            rows.kind = [items](int i) { return notifications::NotificationCard::partsOf(items.at(i)); };
            return new ui::VCol({ui::LazyList::keep(m_list, {.spacing = 8, .estimatedRowHeight = 80}, std::move(rows))}, 0);
        },
        [] { return new ui::SkeletonList(6, 80); }));
    // Fills the slot at once, so the page has its title and settings icon before any reply is
    // there. A count of 0 reads as all read and leaves out the button that marks everything.
    rebuildHeader(0);
    auto *watcher = new state::Watcher(this);
    watcher->watch(providers::notificationsProvider, [this](const state::AsyncValue<providers::NotificationList> &v) {
        // During a reload the count is still the previous reply's.
        rebuildHeader(v.hasValue() ? v.value().unread : 0);
    });
}

void NotificationsScreen::rebuildHeader(qint64 unread)
{
    // A reload that brings the same count ends here, and the header's widgets are not made anew.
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
    // An item that is already read, or has no id to send, makes no request.
    if (n.unread() && !n.id().isEmpty())
        async::detach(markRead(n.id()), QStringLiteral("notifications"));
    // Does not wait for the marking above: the page opens even if that request is slow or fails.
    // Without a route the tap only marks the item.
    if (const auto route = links::resolveRoute(n.href()))
        screens::open(this, *route);
}

} // namespace qm
