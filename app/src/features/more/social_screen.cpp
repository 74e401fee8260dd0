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
#include <QLocale>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <list>
#include <string_view>
#include <unordered_map>

namespace qm {

namespace social_screen {

namespace {

// The dates a post is grouped by, the first present: as SocialPost reads them, a date that
// is null or missing is none.
const std::initializer_list<QLatin1String> kDayDates{QLatin1String("scheduledAt"), QLatin1String("publishedAt"),
                                                     QLatin1String("createdAt")};

bool isAscii(QByteArrayView b)
{
    // A day is ten bytes: read eight at a time.
    unsigned char high = 0;
    qsizetype i = 0;
    for (; i + 8 <= b.size(); i += 8) {
        quint64 word;
        std::memcpy(&word, b.data() + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < b.size(); ++i)
        high |= static_cast<unsigned char>(b[i]);
    return high < 0x80;
}

// A post's day key as bytes that are equal when the keys are: the reply's own bytes when
// they are plain ASCII (the ISO dates the service writes), read without decoding them; any
// other key decoded (`text`), its bytes kept in `decoded`: its ASCII, or else its UTF-16
// after a byte no ASCII has.
std::string_view dayKeyOf(const api::JsonRows &posts, int i, const std::optional<QByteArrayView> &raw, std::optional<QString> &text,
                          std::list<QByteArray> &decoded)
{
    if (raw) {
        const QByteArrayView day = raw->first(std::min<qsizetype>(10, raw->size())); // the day of a time as written
        if (isAscii(day))
            return {day.data(), size_t(day.size())};
    }
    QString key = posts.firstText(i, kDayDates);
    key.truncate(10);
    QByteArray bytes = key.toLatin1();
    if (!isAscii(bytes) || bytes.size() != key.size())
        bytes = '\xff' + QByteArray(reinterpret_cast<const char *>(key.utf16()), key.size() * 2);
    text = std::move(key);
    const QByteArray &kept = decoded.emplace_back(std::move(bytes));
    return {kept.constData(), size_t(kept.size())};
}

} // namespace

QList<DayGroup> groupByDay(const api::JsonRows &posts)
{
    // Nothing of a post but its date is read, and that without decoding it. Posts of one
    // day mostly stand together, and the days mostly in order: while each new day comes
    // after (or before) all the days so far it is surely new, and the table of days seen is
    // made only once one does not.
    const std::vector<std::optional<QByteArrayView>> dates = posts.firstRawTexts(kDayDates);
    std::vector<std::string_view> keys; // by group, in the order they first came
    std::vector<std::optional<QString>> texts;
    std::vector<qsizetype> groupOfPost(dates.size());
    std::vector<qsizetype> sizes;
    std::unordered_map<std::string_view, qsizetype> groupOf;
    std::list<QByteArray> decoded; // what the views of decoded keys show
    int trend = 0;                 // 1: each day after the one before, -1: before it
    bool ordered = true;           // every day so far on the trend, all of them ASCII
    qsizetype group = -1;
    for (int i = 0; i < int(dates.size()); ++i) {
        std::optional<QString> text;
        const std::string_view key = dayKeyOf(posts, i, dates[size_t(i)], text, decoded);
        if (group >= 0 && key == keys[size_t(group)]) {
            groupOfPost[size_t(i)] = group;
            ++sizes[size_t(group)];
            continue;
        }
        if (ordered) {
            const int step = group < 0 ? trend : key > keys[size_t(group)] ? 1 : -1;
            trend = trend == 0 ? step : trend;
            // A decoded key's UTF-16 bytes do not compare as its text does.
            if (step != trend || (!key.empty() && key.front() == '\xff')) {
                ordered = false;
                groupOf.reserve(dates.size());
                for (size_t g = 0; g < keys.size(); ++g)
                    groupOf.emplace(keys[g], qsizetype(g));
            }
        }
        bool added = true;
        if (!ordered) {
            const auto [at, fresh] = groupOf.try_emplace(key, qsizetype(keys.size()));
            added = fresh;
            group = at->second;
        }
        if (added) {
            group = qsizetype(keys.size());
            keys.push_back(key);
            texts.push_back(std::move(text));
            sizes.push_back(0);
        }
        groupOfPost[size_t(i)] = group;
        ++sizes[size_t(group)];
    }
    // Latest key first, as the keys compare as text.
    std::vector<qsizetype> order(keys.size());
    for (size_t g = 0; g < order.size(); ++g)
        order[g] = qsizetype(g);
    QList<DayGroup> groups;
    groups.reserve(qsizetype(keys.size()));
    for (size_t g = 0; g < keys.size(); ++g)
        groups.append({texts[g] ? *texts[g] : QString::fromLatin1(keys[g].data(), qsizetype(keys[g].size())), {}});
    if (ordered && trend > 0)
        std::reverse(order.begin(), order.end());
    else if (!ordered)
        std::stable_sort(order.begin(), order.end(), [&groups](qsizetype a, qsizetype b) { return groups[a].key > groups[b].key; });
    for (size_t g = 0; g < keys.size(); ++g)
        groups[qsizetype(g)].posts.reserve(sizes[g]);
    for (size_t i = 0; i < groupOfPost.size(); ++i)
        groups[groupOfPost[i]].posts.append(int(i));
    QList<DayGroup> out;
    out.reserve(groups.size());
    for (const qsizetype g : order)
        out.append(std::move(groups[g]));
    return out;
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
            // A post is decoded, and a heading's date made, when its row comes into view.
            struct Entry {
                int group = 0;
                int post = -1; // its place in the reply; -1 for the group's heading
            };
            QList<Entry> entries;
            entries.reserve(posts.size() + groups.size());
            for (int g = 0; g < groups.size(); ++g) {
                entries.append({g, -1});
                for (const int post : groups[g].posts)
                    entries.append({g, post});
            }
            // A date heading from the key alone: the calendar date as written.
            const auto dayOf = [groups](int g) {
                const QString &key = groups[g].key;
                return key.size() == 10 ? QJsonValue(key + QStringLiteral("T12:00:00")) : QJsonValue(key);
            };
            ui::LazyList::Rows list;
            list.count = int(entries.size());
            list.build = [entries, posts, canWrite, dayOf](int i) -> QWidget * {
                const Entry &e = entries[i];
                return e.post >= 0 ? more::SocialRow::post(posts.at(e.post), canWrite)
                                   : more::SocialRow::heading(dayOf(e.group), i == 0 ? 0 : 16);
            };
            list.rebind = [entries, posts, canWrite, dayOf](QWidget *row, int i) {
                auto *r = qobject_cast<more::SocialRow *>(row);
                const Entry &e = entries[i];
                return r && (e.post >= 0 ? r->refillPost(posts.at(e.post), canWrite) : r->refillHeading(dayOf(e.group), i == 0 ? 0 : 16));
            };
            return new ui::VCol({ui::LazyList::keep(m_list, {.estimatedRowHeight = 110}, std::move(list))}, 0);
        },
        [] { return new ui::SkeletonList(4, 110); });
    addChild(body);
    addChild(new ui::HRow({ui::webLink(QStringLiteral("/social"), ui::Text::tr(QStringLiteral("social.createWeb")))}, 0));
}

} // namespace qm
