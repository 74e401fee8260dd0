#include "features/more/social_screen.h"
#include "core/api/calls_work.h"
#include "core/api/models.h"
#include "core/api/providers.h"
#include "core/async.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/links.h"
#include "core/state/app_container.h"
#include "features/more/social_row.h"
#include "features/shared/can_write.h"
#include "features/shared/cell_body.h"
#include "features/shared/screen_actions.h"
#include "ui/brand/brand_parts.h"
#include "ui/feedback/run_action.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/lazy_list.h"
#include "ui/layout/skeleton.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_link.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include <QHash>
#include <QLocale>
#include <QVBoxLayout>
#include <algorithm>

namespace qm {

namespace social_screen {

QList<DayGroup> groupByDay(const api::JsonRows &posts)
{
    QList<DayGroup> groups;
    QHash<QString, qsizetype> groupOf; // a day's place in `groups`, so many posts stay linear
    for (int i = 0; i < posts.size(); ++i) {
        // As SocialPost reads them: a date that is null or missing is none. Only the date
        // is decoded: at thousands of posts each read counts.
        QString key = posts.firstText(i, {QLatin1String("scheduledAt"), QLatin1String("publishedAt"), QLatin1String("createdAt")});
        key.truncate(10); // the day of a time as written
        if (const auto it = groupOf.constFind(key); it != groupOf.cend()) {
            groups[*it].posts.append(i);
        } else {
            groupOf.insert(key, groups.size());
            groups.append({key, {i}});
        }
    }
    std::stable_sort(groups.begin(), groups.end(), [](const DayGroup &a, const DayGroup &b) { return a.key > b.key; });
    return groups;
}

QCoro::Task<> act(QString postId, QString action)
{
    const std::function send = [&postId, &action] { return api::socialPostAction(postId, action); };
    const bool ok = co_await feedback::runAction(send, i18n::tr(QStringLiteral("common.done")));
    if (ok) {
        providers::appContainer->invalidate(providers::socialPostsProvider);
        Invalidations::invalidateCounts();
    }
}

} // namespace social_screen

SocialScreen::SocialScreen(QWidget *parent)
    : ui::AppScreen(
        {.title = ui::Text::tr(QStringLiteral("social.title")), .onRefresh = [] { screens::startRefresh(providers::socialPostsProvider); }},
        {}, parent)
{
    auto *body = new screens::CellBody<providers::Rows>(
        providers::socialPostsProvider,
        [this](const providers::Rows &posts) -> QWidget * {
            const auto groups = social_screen::groupByDay(posts);
            if (groups.isEmpty()) {
                ui::EmptyState::Options o{.icon = ui::Icon("share"),
                                          .title = ui::Text::tr(QStringLiteral("social.empty")),
                                          .text = ui::Text::tr(QStringLiteral("social.emptyText"))};
                return new ui::EmptyState(o);
            }
            const bool canWrite = screens::canWrite();
            // One row per day heading and per post: a day of many posts is not one tall row.
            // A heading stands 16 below the day before, a post 8 below the row above it.
            // A post is decoded when its row comes into view.
            struct Entry {
                QJsonValue day; // a heading's date, undefined for a post
                int above = 0;
                int post = -1; // its place in the reply
            };
            QList<Entry> entries;
            for (const auto &g : groups) {
                // A date heading from the key alone: the calendar date as written.
                const QJsonValue key = g.key.size() == 10 ? QJsonValue(g.key + QStringLiteral("T12:00:00")) : QJsonValue(g.key);
                entries.append({key, entries.isEmpty() ? 0 : 16, -1});
                for (const int post : g.posts)
                    entries.append({QJsonValue(QJsonValue::Undefined), 8, post});
            }
            ui::LazyList::Rows list;
            list.count = int(entries.size());
            list.build = [entries, posts, canWrite](int i) -> QWidget * {
                const Entry &e = entries[i];
                return e.day.isUndefined() ? more::SocialRow::post(posts.at(e.post), canWrite) : more::SocialRow::heading(e.day, e.above);
            };
            list.rebind = [entries, posts, canWrite](QWidget *row, int i) {
                auto *r = qobject_cast<more::SocialRow *>(row);
                const Entry &e = entries[i];
                return r && (e.day.isUndefined() ? r->refillPost(posts.at(e.post), canWrite) : r->refillHeading(e.day, e.above));
            };
            return new ui::VCol({ui::LazyList::keep(m_list, {.estimatedRowHeight = 110}, std::move(list))}, 0);
        },
        [] { return new ui::SkeletonList(4, 110); });
    addChild(body);
    addChild(new ui::HRow({ui::webLink(QStringLiteral("/social"), ui::Text::tr(QStringLiteral("social.createWeb")))}, 0));
}

} // namespace qm
