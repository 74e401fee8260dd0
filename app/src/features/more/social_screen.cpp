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
#include <memory>
#include <numeric>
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

// Marks a decoded key beyond ASCII: its UTF-16 follows, and no ASCII key has this byte.
constexpr char kWide = '\xff';

} // namespace

std::string_view DayGroups::keyOf(int post, const std::optional<QByteArrayView> &raw)
{
    if (raw) {
        const QByteArrayView day = raw->first(std::min<qsizetype>(10, raw->size())); // the day of a time as written
        if (isAscii(day))
            return {day.data(), size_t(day.size())};
    }
    // Any other key decoded, and kept as bytes that are equal when the keys are.
    QString key = m_posts.firstText(post, kDayDates);
    key.truncate(10);
    const bool ascii = std::all_of(key.cbegin(), key.cend(), [](QChar c) { return c.unicode() < 0x80; });
    m_decoded.append(ascii ? key.toLatin1() : kWide + QByteArray(reinterpret_cast<const char *>(key.utf16()), key.size() * 2));
    return {m_decoded.last().constData(), size_t(m_decoded.last().size())};
}

DayGroups::DayGroups(const api::JsonRows &posts) : m_posts(posts)
{
    // Posts of one day mostly stand together, and the days mostly in order: while each new
    // day comes after (or before) all the days so far it is surely new, and the table of days
    // seen is made only once one does not.
    const auto keyAt = [this](int g) { return std::string_view(m_groups[size_t(g)].key, size_t(m_groups[size_t(g)].keyLength)); };
    std::vector<int> groupOfPost; // once the days are out of order
    std::unordered_map<std::string_view, int> groupOf;
    int trend = 0;       // 1: each day after the one before, -1: before it
    bool ordered = true; // every day so far on the trend, all of them ASCII
    int group = -1;
    m_groups.reserve(size_t(posts.size())); // never all of it touched: fresh pages come as they are filled
    posts.eachFirstRawText(kDayDates, [&](int i, const std::optional<QByteArrayView> &date) {
        const std::string_view key = keyOf(i, date);
        if (group < 0 || key != keyAt(group)) {
            if (ordered) {
                const int step = group < 0 ? trend : key > keyAt(group) ? 1 : -1;
                trend = trend == 0 ? step : trend;
                // A decoded key's UTF-16 bytes do not compare as its text does.
                if (step != trend || (!key.empty() && key.front() == kWide)) {
                    ordered = false;
                    groupOfPost.resize(size_t(posts.size()));
                    for (int g = 0; g < size(); ++g) {
                        groupOf.emplace(keyAt(g), g);
                        std::fill_n(groupOfPost.begin() + m_groups[size_t(g)].first, m_groups[size_t(g)].count, g);
                    }
                }
            }
            const auto [at, fresh] = ordered ? std::pair{groupOf.end(), true} : groupOf.try_emplace(key, size());
            group = fresh ? size() : at->second;
            if (fresh)
                m_groups.push_back({key.data(), int(key.size()), i, 0, 0});
        }
        ++m_groups[size_t(group)].count;
        if (!ordered)
            groupOfPost[size_t(i)] = group;
    });
    // Latest key first, as the keys compare as text.
    std::vector<int> placeOf; // of each group as it first came
    if (ordered && trend > 0) {
        std::reverse(m_groups.begin(), m_groups.end());
    } else if (!ordered) {
        std::vector<int> rank(m_groups.size());
        std::iota(rank.begin(), rank.end(), 0);
        std::sort(rank.begin(), rank.end(), [this, &keyAt](int a, int b) {
            const Group &x = m_groups[size_t(a)];
            const Group &y = m_groups[size_t(b)];
            return isWide(x) || isWide(y) ? textOf(x) > textOf(y) : keyAt(a) > keyAt(b);
        });
        std::vector<Group> sorted;
        sorted.reserve(m_groups.size());
        placeOf.resize(m_groups.size());
        for (const int g : rank) {
            placeOf[size_t(g)] = int(sorted.size());
            sorted.push_back(m_groups[size_t(g)]);
        }
        m_groups = std::move(sorted);
    }
    int before = 0;
    for (Group &g : m_groups) {
        g.before = before;
        before += g.count;
    }
    if (ordered)
        return;
    // The posts by day, each day's in the reply's order.
    std::vector<int> next(m_groups.size());
    for (size_t g = 0; g < m_groups.size(); ++g)
        next[g] = m_groups[g].before;
    m_order.resize(groupOfPost.size());
    for (size_t i = 0; i < groupOfPost.size(); ++i)
        m_order[size_t(next[size_t(placeOf[size_t(groupOfPost[i])])]++)] = int(i);
}

bool DayGroups::isWide(const Group &g) { return g.keyLength > 0 && g.key[0] == kWide; }

QString DayGroups::textOf(const Group &g)
{
    if (isWide(g)) {
        QString text(qsizetype(g.keyLength - 1) / 2, Qt::Uninitialized);
        std::memcpy(text.data(), g.key + 1, size_t(g.keyLength - 1));
        return text;
    }
    return QString::fromLatin1(g.key, g.keyLength);
}

QString DayGroups::key(int group) const { return textOf(m_groups[size_t(group)]); }

int DayGroups::post(int group, int k) const
{
    const Group &g = m_groups[size_t(group)];
    return m_order.empty() ? g.first + k : m_order[size_t(g.before + k)];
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
            const auto days = std::make_shared<const social_screen::DayGroups>(posts);
            if (days->isEmpty()) {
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
                int day;
                int post; // its place in the reply; -1 for the day's heading
            };
            const auto entryAt = [days](int row) {
                // The last day whose heading is at or above the row.
                int lo = 0;
                int hi = days->size();
                while (lo < hi) {
                    const int mid = lo + (hi - lo) / 2;
                    if (days->postsBefore(mid) + mid <= row)
                        lo = mid + 1;
                    else
                        hi = mid;
                }
                const int day = lo - 1;
                const int k = row - days->postsBefore(day) - day - 1;
                return Entry{day, k < 0 ? -1 : days->post(day, k)};
            };
            // A date heading from the key alone: the calendar date as written.
            const auto dayOf = [days](int day) {
                const QString key = days->key(day);
                return key.size() == 10 ? QJsonValue(key + QStringLiteral("T12:00:00")) : QJsonValue(key);
            };
            ui::LazyList::Rows list;
            list.count = int(posts.size()) + days->size();
            list.build = [entryAt, posts, canWrite, dayOf](int i) -> QWidget * {
                const Entry e = entryAt(i);
                return e.post >= 0 ? more::SocialRow::post(posts.at(e.post), canWrite)
                                   : more::SocialRow::heading(dayOf(e.day), i == 0 ? 0 : 16);
            };
            list.rebind = [entryAt, posts, canWrite, dayOf](QWidget *row, int i) {
                auto *r = qobject_cast<more::SocialRow *>(row);
                const Entry e = entryAt(i);
                return r && (e.post >= 0 ? r->refillPost(posts.at(e.post), canWrite) : r->refillHeading(dayOf(e.day), i == 0 ? 0 : 16));
            };
            return new ui::VCol({ui::LazyList::keep(m_list, {.estimatedRowHeight = 110}, std::move(list))}, 0);
        },
        [] { return new ui::SkeletonList(4, 110); });
    addChild(body);
    addChild(new ui::HRow({ui::webLink(QStringLiteral("/social"), ui::Text::tr(QStringLiteral("social.createWeb")))}, 0));
}

} // namespace qm
