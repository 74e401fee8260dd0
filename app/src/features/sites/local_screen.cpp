/*
 * Turns a site's local-profile reply into a scrolling column of summary tiles and review cards.
 * The constructor binds a CellBody to the provider for the site, and that body calls buildBody
 * with the reply, which in turn calls buildReview for each review. Both builders are static and
 * keep no state, so they depend only on the JSON passed in. Texts that format times or averages
 * are closures holding copies of their values, because the JSON objects they came from are locals
 * or loop references.
 */
#include "features/sites/local_screen.h"
#include "core/api/models.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/state/app_container.h"
#include "features/shared/cell_body.h"
#include "features/shared/screen_actions.h"
#include "features/sites/site_data_parts.h"
#include "ui/brand/brand_parts.h"
#include "ui/icon.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/skeleton.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_link.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"

namespace qm {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

} // namespace

// The refresh handler copies id while the base class is being initialised, which happens before id
// is moved into m_id. After that the constructor body must use m_id, since the parameter is moved
// from.
LocalScreen::LocalScreen(QString id, QWidget *parent)
    : ui::AppScreen(
        {.title = Text::tr(QStringLiteral("local.title")), .onRefresh = [id] { screens::startRefresh(providers::localProvider(id)); }}, {},
        parent),
      m_id(std::move(id))
{
    addChild(new screens::CellBody<providers::Map>(
        providers::localProvider(m_id), [](const providers::Map &local) { return buildBody(local); },
        [] { return new ui::SkeletonList(3, 90); }));
    addChild(new ui::HRow({ui::webLink(QStringLiteral("/local?site=") + m_id, Text::tr(QStringLiteral("local.replyWeb")))}, 0));
}

QWidget *LocalScreen::buildBody(const providers::Map &map)
{
    const Local local(map);
    // Returning here means that the code below deals with linked profiles only.
    if (!local.linked()) {
        ui::EmptyState::Options o{.icon = ui::Icon("place"),
                                  .title = Text::tr(QStringLiteral("local.notLinked")),
                                  .text = Text::tr(QStringLiteral("local.notLinkedText"))};
        return new ui::EmptyState(o);
    }
    // Missing stats become an empty object, and avg stays optional so that an absent average is
    // not turned into a zero.
    const QJsonObject stats = local.stats().value_or(QJsonObject());
    const std::optional<double> avg = models::jn(stats, QStringLiteral("avg"));
    const qint64 count = models::ji(stats, QStringLiteral("count"));
    const qint64 unreplied = models::ji(stats, QStringLiteral("unreplied"));

    QList<QWidget *> parts;
    parts << new AppText(local.location().value_or(QString()), TextVariant::heading);
    parts << sites::tileRow(
        {sites::statTile("local.rating", Text::of([avg] { return format::fmtNumber(avg, 1); }), Tone::accent),
         sites::statTile("local.reviews", QString::number(count), std::nullopt),
         sites::statTile("local.unreplied", QString::number(unreplied), unreplied <= 0 ? Tone::success : Tone::warning)});
    for (const QJsonObject &review : local.reviews())
        parts << buildReview(review);
    const std::optional<QString> synced = local.syncedAt();
    parts << ui::mutedCaption(Text::of([synced] {
        return i18n::tr(QStringLiteral("local.synced"), {{QStringLiteral("when"), format::fmtAgo(synced)}});
    }));
    return new ui::VCol(parts, 16);
}

QWidget *LocalScreen::buildReview(const QJsonObject &review)
{
    const double rating = models::jn(review, QStringLiteral("rating")).value_or(0);
    QList<QWidget *> header;
    // A star is filled while k - 1 is below the rating, so part stars round up: 3.5 fills four,
    // since 3 < 3.5 but 4 is not. A missing rating counts as 0 and leaves five outlines.
    for (int k = 1; k <= 5; ++k)
        header << new ui::IconView(ui::Icon(k - 1 < rating ? "star" : "star_border"), 14, &AppTheme::lime);
    const std::optional<QString> reviewer = models::jsn(review, QStringLiteral("reviewer"));
    auto *name =
        (new AppText(reviewer ? Text(*reviewer) : Text::tr(QStringLiteral("local.anonymous")), TextVariant::label))->setMaxLines(1);
    header << name;
    const QJsonValue created = review.value(QStringLiteral("createTime"));
    header << ui::mutedCaption(Text::of([created] { return format::fmtAgo(created); }));
    auto *line = new ui::HRow(header, 8, ui::CrossAxis::center);
    line->setFill(name);

    QList<QWidget *> parts{line};
    const QString comment = models::jsn(review, QStringLiteral("comment")).value_or(QString());
    if (!comment.isEmpty())
        parts << new AppText(comment, TextVariant::body);
    const QString reply = models::jsn(review, QStringLiteral("replyComment")).value_or(QString());
    // A missing reply and an empty one both count as unanswered. This is decided per review, while
    // the unreplied tile shows the figure from stats, so the two come from different data.
    if (!reply.isEmpty()) {
        auto *card = new ui::GlassCard(
            new ui::VCol({ui::mutedCaption(Text::tr(QStringLiteral("local.yourReply"))), new AppText(reply, TextVariant::caption)}, 4));
        card->setVariant(ui::CardVariant::tinted)->setHue(Hue::violet);
        parts << card;
    } else {
        parts << new ui::HRow({new ui::AppBadge(Text::tr(QStringLiteral("local.needsReply")), Tone::warning)}, 0);
    }
    return ui::GlassCard::column(parts, 8);
}

} // namespace qm
