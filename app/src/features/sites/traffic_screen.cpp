/*
 * Turns one traffic record into a page. The period selector sets m_days, showBody() puts in a new
 * body bound to the provider of that period and site, and buildBody() lays out the sections once
 * the record is there. The Search Console part always appears, as figures or as a note that it is
 * not linked, while the analytics part and the query list are left out when there is nothing to
 * show. The helpers read the JSON by key and return widgets, without touching the screen.
 */
#include "features/sites/traffic_screen.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/state/app_container.h"
#include "features/shared/cell_body.h"
#include "features/shared/screen_actions.h"
#include "features/sites/site_data_parts.h"
#include "ui/brand/brand_parts.h"
#include "ui/charts/card_grid.h"
#include "ui/charts/sparkline.h"
#include "ui/charts/stat_tile.h"
#include "ui/icon.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/segmented.h"
#include "ui/layout/skeleton.h"
#include "ui/layout/slot.h"
#include "ui/primitives/app_link.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"

namespace qm {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

std::optional<double> num(const QJsonObject &o, const char *key) { return models::jn(o, QString::fromLatin1(key)); }

ui::StatTile *tile(Text label, Text value, std::optional<double> delta, std::optional<QList<double>> spark = {}, bool invert = false)
{
    ui::StatTile::Options o{
        .label = std::move(label), .value = std::move(value), .delta = delta, .spark = std::move(spark), .invert = invert};
    return new ui::StatTile(o);
}

Text numberText(std::optional<double> value, int digits = 0, QString suffix = {})
{
    // Hands over a function instead of a finished string, so the number is formatted whenever the
    // text is evaluated. The value is captured by copy and does not depend on the JSON it came
    // from.
    return Text::of([value, digits, suffix] { return format::fmtNumber(value, digits) + suffix; });
}

QList<double> barsOf(const QJsonObject &section, const char *key)
{
    QList<double> out;
    // A day without the figure becomes 0 instead of being skipped, so there is one bar for each
    // entry of the series and the later days keep their places: 5, missing, 3 gives 5, 0, 3.
    for (const QJsonObject &day : models::jl(section, QStringLiteral("series")))
        out << num(day, key).value_or(0);
    return out;
}

QWidget *searchConsole(const QJsonObject &gsc)
{
    // Returns before any figure is read, so the code below can assume a linked account.
    if (!models::jb(gsc, QStringLiteral("linked"))) {
        ui::EmptyState::Options o{.icon = ui::Icon("g_mobiledata"),
                                  .title = Text::tr(QStringLiteral("traffic.gscNotLinked")),
                                  .text = Text::tr(QStringLiteral("traffic.gscNotLinkedText"))};
        return new ui::EmptyState(o);
    }
    const QJsonObject kpis = models::jmo(gsc, QStringLiteral("kpis"));
    // The small curves sit inside "kpis" and are read for clicks and impressions only; the other
    // two tiles are drawn without one.
    const QJsonObject sparks = models::jmo(kpis, QStringLiteral("sparks"));
    auto *grid = new ui::StatGrid(
        {tile(Text::tr(QStringLiteral("traffic.clicks")), numberText(num(kpis, "clicks")), num(kpis, "clicksDelta"),
              models::jln(sparks, QStringLiteral("clicks"))),
         tile(Text::tr(QStringLiteral("traffic.impressions")), numberText(num(kpis, "impressions")), num(kpis, "impressionsDelta"),
              models::jln(sparks, QStringLiteral("impressions"))),
         tile(QStringLiteral("CTR"), numberText(num(kpis, "ctr"), 2, QStringLiteral("%")), num(kpis, "ctrDelta")),
         // A falling position is a gain.
         tile(Text::tr(QStringLiteral("traffic.position")), numberText(num(kpis, "position"), 1), num(kpis, "positionDelta"), {}, true)},
        8);
    // The raw value is captured, not a finished "ago" text, so the age is worked out again each
    // time the caption is evaluated.
    const QJsonValue synced = gsc.value(QStringLiteral("lastSyncAt"));
    auto *chart =
        ui::GlassCard::column({new AppText(Text::tr(QStringLiteral("traffic.dailyClicks")), TextVariant::label),
                               new ui::Bars(barsOf(gsc, "clicks"), {}, 56), ui::mutedCaption(Text::of([synced] {
                                   return i18n::tr(QStringLiteral("traffic.synced"), {{QStringLiteral("when"), format::fmtAgo(synced)}});
                               }))});
    return new ui::VCol({new AppText(QStringLiteral("Search Console"), TextVariant::heading), grid, chart}, 16);
}

QWidget *landingRow(const QJsonObject &page)
{
    auto *url = (new AppText(models::js(page, QStringLiteral("landingPage")), TextVariant::caption))->setMaxLines(1);
    auto *n = ui::mutedCaption(numberText(num(page, "organicSessions")));
    auto *row = new ui::HRow({url, n}, 8, ui::CrossAxis::center);
    // The address takes the width that is left and is held to one line, so a long one does not
    // push the session count out of the row.
    row->setFill(url);
    return row;
}

// Expects the section of a linked account: buildBody() checks "linked" before calling, and nothing
// here checks it again.
QWidget *analytics(const QJsonObject &ga4)
{
    QList<QWidget *> parts;
    parts << new AppText(QStringLiteral("Google Analytics 4"), TextVariant::heading);
    parts << sites::tileRow(
        {tile(Text::tr(QStringLiteral("traffic.sessions")), numberText(num(ga4, "sessions")), num(ga4, "sessionsDelta")),
         tile(Text::tr(QStringLiteral("traffic.organic")), numberText(num(ga4, "organicSessions")), num(ga4, "organicDelta")),
         tile(Text::tr(QStringLiteral("traffic.keyEvents")), numberText(num(ga4, "keyEvents")), std::nullopt)});
    parts << ui::GlassCard::column({new AppText(Text::tr(QStringLiteral("traffic.dailyOrganic")), TextVariant::label),
                                    new ui::Bars(barsOf(ga4, "organicSessions"), &AppTheme::lime, 56)});
    // The row builder captures the list by copy, since rows may be made after this function has
    // returned. With no landing pages the card is left out altogether.
    const QList<QJsonObject> landing = models::jl(ga4, QStringLiteral("landing"));
    if (!landing.isEmpty()) {
        parts << sites::lazyRowsCard(Text::tr(QStringLiteral("traffic.topLanding")), int(landing.size()),
                                     [landing](int i) { return landingRow(landing[i]); });
    }
    return new ui::VCol(parts, 16);
}

QWidget *queryRow(const QJsonObject &q)
{
    // The figures are taken out of `q` first because the caption's function can run after `q` is
    // gone. The rate is used as a percentage already, with no factor of 100: 120 impressions and a
    // rate of 3.4 read as "120 impressions · CTR 3.4%".
    const auto impressions = num(q, "impressions");
    const auto ctr = num(q, "ctr");
    auto *query = (new AppText(models::js(q, QStringLiteral("query")), TextVariant::label))->setMaxLines(1);
    auto *detail = ui::mutedCaption(Text::of([impressions, ctr] {
        return format::fmtNumber(impressions) + QLatin1Char(' ') + i18n::tr(QStringLiteral("traffic.impressions")).toLower()
            + QStringLiteral(" · CTR ") + format::fmtNumber(ctr, 1) + QLatin1Char('%');
    }));
    auto *left = new ui::VCol({query, detail}, 2);
    const auto position = num(q, "position");
    auto *clicks = (new AppText(numberText(num(q, "clicks")), TextVariant::label))->setAlign(Qt::AlignRight);
    auto *rank = ui::mutedCaption(Text::of([position] { return QLatin1Char('#') + format::fmtNumber(position, 1); }));
    rank->setAlign(Qt::AlignRight);
    auto *right = new ui::VCol({clicks, rank}, 2, ui::CrossAxis::end);
    auto *row = new ui::HRow({left, right}, 8, ui::CrossAxis::center);
    // The query column takes the spare width, which keeps clicks and rank at the right edge.
    row->setFill(left);
    return row;
}

// The refresh runs once the page is built, for the period shown at that time.

} // namespace

TrafficScreen::TrafficScreen(QString id, QWidget *parent)
    : ui::AppScreen({.title = Text::tr(QStringLiteral("traffic.title")),
                     .onRefresh =
                         [this] {
                             // `this` is handed to the base class before m_id and m_days are
                             // initialised, so the callback may only be stored during construction
                             // and not run. Reading days() here, not capturing a number, makes a
                             // refresh follow the selector.
                             screens::startRefresh(providers::trafficProvider({days(), m_id}));
                         }},
                    {}, parent),
      m_id(std::move(id))
{
    // The starting value of m_days has to be one of these three periods, or the selector would
    // show a choice it does not offer.
    auto *periods = new ui::Segmented<int>(
        {{7, Text::tr(QStringLiteral("traffic.d7")), std::nullopt},
         {28, Text::tr(QStringLiteral("traffic.d28")), std::nullopt},
         {90, Text::tr(QStringLiteral("traffic.d90")), std::nullopt}},
        m_days, [this](int days) { setDays(days); }, false);
    addChild(periods);
    m_body = new ui::Slot;
    addChild(m_body);
    showBody();
}

void TrafficScreen::setDays(int days)
{
    // Choosing the current period again keeps the body that is there, along with the rows already
    // built in it.
    if (days == m_days)
        return;
    // Set before showBody(), which picks the provider by m_days.
    m_days = days;
    showBody();
}

void TrafficScreen::showBody()
{
    // The build callback captures this copy and not the screen, which works because buildBody() is
    // static and needs only the record and the id.
    const QString id = m_id;
    // Each period is a provider of its own, so the body is replaced, not rebuilt; the skeleton
    // stands in while the new period has no figures.
    m_body->set(new screens::CellBody<providers::Map>(
        providers::trafficProvider({m_days, m_id}), [id](const providers::Map &t) { return buildBody(t, id); },
        [] { return new ui::SkeletonList(4, 90); }));
}

QWidget *TrafficScreen::buildBody(const providers::Map &map, const QString &siteId)
{
    const Traffic traffic(map);
    QList<QWidget *> parts;
    parts << searchConsole(traffic.gsc());
    const QJsonObject ga4 = traffic.ga4();
    // Unlike Search Console, an unlinked analytics account gets no note; its section is simply
    // absent.
    if (models::jb(ga4, QStringLiteral("linked")))
        parts << analytics(ga4);
    const QList<QJsonObject> queries = traffic.queries();
    if (!queries.isEmpty()) {
        // As with the landing pages, the builder owns a copy of the list, because `traffic` and
        // `queries` are gone once this function returns.
        parts << sites::lazyRowsCard(Text::tr(QStringLiteral("traffic.topQueries")), int(queries.size()),
                                     [queries](int i) { return queryRow(queries[i]); });
    }
    parts << new ui::HRow({ui::webLink(QStringLiteral("/keywords?site=") + siteId)}, 0);
    return new ui::VCol(parts, 16);
}

} // namespace qm
