#include "features/more/social_screen.h"
#include "core/api/calls_work.h"
#include "core/api/models.h"
#include "core/api/providers.h"
#include "core/async.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/links.h"
#include "core/state/app_container.h"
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
#include "features/more/post_thumb.h"
#include <QLocale>
#include <QVBoxLayout>
#include <algorithm>

namespace qm {

namespace social_screen {
namespace {

enum class Pattern { dayHeading, time };

// The badge tone of a post's status.
Tone _tone(const QString &status)
{
    if (status == QLatin1String("published"))
        return Tone::success;
    if (status == QLatin1String("review"))
        return Tone::accent;
    if (status == QLatin1String("scheduled") || status == QLatin1String("approved"))
        return Tone::brand;
    if (status == QLatin1String("failed"))
        return Tone::danger;
    return Tone::neutral;
}

// The date-time in the current language's pattern; "—" when it is not a date.
QString _fmt(Pattern pattern, const QJsonValue &value)
{
    return pattern == Pattern::time ? format::fmtTime(value) : format::fmtWeekdayDayMonth(value);
}

} // namespace
} // namespace social_screen

namespace {

QWidget *postCard(const QJsonObject &post, bool canWrite)
{
    const SocialPost view(post);
    const QString status = models::js(post, QStringLiteral("status"));
    QList<QWidget *> badges;
    badges << new ui::AppBadge(ui::Text::of([status] { return i18n::trOr(QStringLiteral("social.status.") + status, status); }),
                               social_screen::_tone(status));
    badges << new ui::AppBadge(view.kind() == QLatin1String("instagram") ? QStringLiteral("Instagram") : QStringLiteral("Facebook"),
                               Tone::neutral);
    if (const auto account = view.account(); account && !account->isEmpty())
        badges << ui::mutedCaption(*account);
    auto *wrap = new ui::HRow(badges, 6, ui::CrossAxis::center, ui::MainAxis::start, true);
    QList<QWidget *> headParts{wrap};
    if (const auto at = view.scheduledAt()) {
        const QJsonValue when = post.value(QStringLiteral("scheduledAt"));
        headParts << ui::mutedCaption(ui::Text::of([when] { return social_screen::_fmt(social_screen::Pattern::time, when); }));
    }
    auto *head = new ui::HRow(headParts, 8, ui::CrossAxis::center);
    head->setFill(wrap);

    QList<QWidget *> bodyParts;
    if (const auto image = view.imageUrl(); image && !image->isEmpty())
        bodyParts << new more::PostThumb(*image);
    auto *text = (new ui::AppText(view.text(), ui::TextVariant::body))->setMaxLines(5);
    bodyParts << text;
    auto *body = new ui::HRow(bodyParts, 10, ui::CrossAxis::start);
    body->setFill(text);

    QList<QWidget *> parts{head, body};
    if (const auto error = models::jsn(post, QStringLiteral("error")); error && !error->isEmpty())
        parts << (new ui::AppText(*error, ui::TextVariant::caption))->setColor(&AppTheme::danger);
    if (const auto link = view.permalink(); link && !link->isEmpty()) {
        const QString url = *link;
        auto *open = new ui::AppButton(ui::Text::tr(QStringLiteral("social.openPost")), ui::ButtonVariant::ghost, ui::ButtonSize::sm,
                                       [url] { async::detach(links::openWeb(url), QStringLiteral("social")); });
        open->setIcon(ui::Icon("open_in_new"));
        parts << new ui::HRow({open}, 0);
    }
    // A post without an id cannot be acted on: no buttons that would send nothing.
    if (const QString id = models::js(post, QStringLiteral("id")); canWrite && status == QLatin1String("review") && !id.isEmpty()) {
        auto *approve = new ui::AppButton(ui::Text::tr(QStringLiteral("todo.approve")), ui::ButtonVariant::accent, ui::ButtonSize::sm,
                                          [id] { async::detach(social_screen::act(id, QStringLiteral("approve")), QStringLiteral("social")); });
        approve->setIcon(ui::Icon("check"))->setExpand(true);
        auto *reject = new ui::AppButton(ui::Text::tr(QStringLiteral("todo.reject")), ui::ButtonVariant::danger, ui::ButtonSize::sm,
                                         [id] { async::detach(social_screen::act(id, QStringLiteral("cancel")), QStringLiteral("social")); });
        reject->setIcon(ui::Icon("close"));
        auto *row = new ui::HRow({approve, reject}, 8, ui::CrossAxis::center);
        row->setFill(approve);
        parts << row;
    }
    return ui::GlassCard::column(parts, 8);
}

// A row of the list with empty space above it.
QWidget *spaced(QWidget *row, int above)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, above, 0, 0);
    layout->addWidget(row);
    return box;
}

} // namespace

namespace social_screen {

QList<DayGroup> groupByDay(const QList<QJsonObject> &posts)
{
    QList<DayGroup> groups;
    for (const QJsonObject &post : posts) {
        const SocialPost view(post);
        const QString day = view.scheduledAt().value_or(
            models::jsn(post, QStringLiteral("publishedAt")).value_or(view.createdAt()));
        const QString key = day.size() >= 10 ? day.left(10) : day;
        auto it = std::find_if(groups.begin(), groups.end(), [&key](const DayGroup &g) { return g.key == key; });
        if (it == groups.end())
            groups.append({key, {post}});
        else
            it->posts.append(post);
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
    : ui::AppScreen({.title = ui::Text::tr(QStringLiteral("social.title")),
                     .onRefresh = [] { screens::startRefresh(providers::socialPostsProvider); }},
                    {}, parent)
{
    auto *body = new screens::CellBody<providers::Maps>(
        providers::socialPostsProvider,
        [this](const providers::Maps &posts) -> QWidget * {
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
            QList<std::function<QWidget *()>> rows;
            for (const auto &g : groups) {
                // A date heading from the key alone: the calendar date as written.
                const QJsonValue key = g.key.size() == 10 ? QJsonValue(g.key + QStringLiteral("T12:00:00")) : QJsonValue(g.key);
                const int above = rows.isEmpty() ? 0 : 16;
                rows << [key, above] {
                    return spaced(ui::mutedCaption(ui::Text::of([key] { return social_screen::_fmt(social_screen::Pattern::dayHeading, key); })),
                                  above);
                };
                for (const QJsonObject &post : g.posts)
                    rows << [post, canWrite] { return spaced(postCard(post, canWrite), 8); };
            }
            ui::LazyList::Rows list;
            list.count = int(rows.size());
            list.build = [rows](int i) { return rows[i](); };
            return new ui::VCol({ui::LazyList::keep(m_list, {.estimatedRowHeight = 110}, std::move(list))}, 0);
        },
        [] { return new ui::SkeletonList(4, 110); });
    addChild(body);
    addChild(new ui::HRow({ui::webLink(QStringLiteral("/social"), ui::Text::tr(QStringLiteral("social.createWeb")))}, 0));
}

} // namespace qm
