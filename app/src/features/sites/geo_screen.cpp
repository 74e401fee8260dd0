/*
 * Draws one site's AI answer figures: three totals, a card with a line per engine, and a card of
 * the most cited domains. The screen hands the geo provider's cell to a CellBody, which calls the
 * static buildBody with the loaded reply, so the view depends on nothing but that document.
 * buildBody adds up the engines' figures first and stops at an empty state when there are no runs.
 * The helpers above it turn single JSON objects into rows, and card() wraps such rows under a
 * translated title.
 */
#include "features/sites/geo_screen.h"
#include "core/api/models.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/state/app_container.h"
#include "features/shared/cell_body.h"
#include "features/shared/screen_actions.h"
#include "features/sites/site_data_parts.h"
#include "ui/brand/brand_parts.h"
#include "ui/charts/stat_tile.h"
#include "ui/layout/app_divider.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/skeleton.h"
#include "ui/primitives/app_link.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include <algorithm>

namespace qm {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

// A missing figure counts as 0, so sums and rates need no check of their own.
double figure(const QJsonObject &figures, const QString &key) { return models::jn(figures, key).value_or(0); }

// The share of runs, as a whole percent number; "0" without runs.
QString rate(const QJsonObject &figures, const QString &key)
{
    const double runs = figure(figures, QStringLiteral("runs"));
    // Guards the division below. With 8 runs and 2 mentions the line after it formats 2 / 8 * 100
    // = 25.
    if (runs == 0)
        return QStringLiteral("0");
    return format::fmtNumber(figure(figures, key) / runs * 100);
}

QWidget *card(const QString &titleKey, const QList<QWidget *> &lines)
{
    QList<QWidget *> rows;
    for (QWidget *line : lines)
        rows << line;
    return sites::rowsCard(Text::tr(titleKey), rows, true);
}

QWidget *engineLine(const GeoEngine &e)
{
    auto *name = new AppText(e.name, TextVariant::label);
    // The text form is empty when the engine has no run count; the line then shows "0", in keeping
    // with rate().
    const QString runs = models::textOf(e.figures.value(QStringLiteral("runs")));
    const QString runsText = runs.isEmpty() ? QStringLiteral("0") : runs;
    // The unit is translated inside the callback, not up front, and the count is captured by value
    // because the text outlives this function's locals.
    auto *runsLabel = (new AppText(Text::of([runsText] { return runsText + QLatin1Char(' ') + i18n::tr(QStringLiteral("geo.runsShort")); }),
                                   TextVariant::caption))
                          ->setMuted();
    // Each figure says what it is: the colours alone do not.
    const auto figureText = [&e](const char *key, const char *field) {
        // The rate is worked out at once and the returned Text holds only copies of the key and
        // the number. The lambda's reference to the engine is therefore not used after engineLine
        // returns.
        const QString p = rate(e.figures, QString::fromLatin1(field));
        const QString k = QString::fromLatin1(key);
        return Text::of([k, p] { return i18n::tr(k, {{QStringLiteral("p"), p}}); });
    };
    auto *mention = (new AppText(figureText("geo.mentionedShort", "mentions"), TextVariant::caption))->setColor(&AppTheme::primary);
    auto *cite = (new AppText(figureText("geo.citedShort", "cites"), TextVariant::caption))->setColor(&AppTheme::lime);
    auto *row = new ui::HRow({name, runsLabel, mention, cite}, 8, ui::CrossAxis::center);
    row->setFill(name);
    return row;
}

QWidget *domainLine(const QJsonObject &d)
{
    auto *domain = new AppText(models::js(d, QStringLiteral("domain")), TextVariant::caption);
    auto *n = (new AppText(models::textOf(d.value(QStringLiteral("n"))), TextVariant::caption))->setMuted();
    auto *row = new ui::HRow({domain, n}, 8, ui::CrossAxis::center);
    row->setFill(domain);
    return row;
}

} // namespace

// The base class is initialised before m_id, so the refresh callback takes its copy of the id
// before the parameter is moved from.
GeoScreen::GeoScreen(QString id, QWidget *parent)
    : ui::AppScreen(
        {.title = Text::tr(QStringLiteral("geo.title")), .onRefresh = [id] { screens::startRefresh(providers::geoProvider(id)); }}, {},
        parent),
      m_id(std::move(id))
{
    addChild(new screens::CellBody<OrderedJson>(
        providers::geoProvider(m_id), [](const OrderedJson &geo) { return buildBody(geo); }, [] { return new ui::SkeletonList(3, 90); }));
    addChild(new ui::HRow({ui::webLink(QStringLiteral("/geo?site=") + m_id, Text::tr(QStringLiteral("geo.manageWeb")))}, 0));
}

QWidget *GeoScreen::buildBody(const OrderedJson &reply)
{
    const Geo geo(reply);
    const QList<GeoEngine> engines = geo.engines();
    // The tiles' rates come from the summed figures, so engines weigh in by their runs. With 5
    // mentions in 10 runs and 3 in 30, the tile shows 8 / 40 = 20 percent, not 30, the mean of 50
    // and 10.
    double runs = 0, mentions = 0, cites = 0;
    for (const GeoEngine &e : engines) {
        runs += figure(e.figures, QStringLiteral("runs"));
        mentions += figure(e.figures, QStringLiteral("mentions"));
        cites += figure(e.figures, QStringLiteral("cites"));
    }
    // Covers a reply without engines as well as engines that have not run yet. The tile callbacks
    // below divide by runs without a check and rely on this return.
    if (runs == 0) {
        ui::EmptyState::Options o{.icon = ui::Icon("auto_awesome"),
                                  .title = Text::tr(QStringLiteral("geo.empty")),
                                  .text = Text::tr(QStringLiteral("geo.emptyText"))};
        return new ui::EmptyState(o);
    }

    ui::StatTile::Options runsTile{.label = Text::tr(QStringLiteral("geo.runs")), .value = QString::number(runs, 'f', 0)};
    ui::StatTile::Options mentionTile{
        .label = Text::tr(QStringLiteral("geo.mentionRate")),
        .value = Text::of([mentions, runs] { return format::fmtNumber(mentions / runs * 100) + QLatin1Char('%'); }),
        .tone = Tone::brand};
    ui::StatTile::Options citeTile{.label = Text::tr(QStringLiteral("geo.citeRate")),
                                   .value = Text::of([cites, runs] { return format::fmtNumber(cites / runs * 100) + QLatin1Char('%'); }),
                                   .tone = Tone::accent};

    QList<QWidget *> parts;
    parts << sites::tileRow({new ui::StatTile(runsTile), new ui::StatTile(mentionTile), new ui::StatTile(citeTile)});
    QList<QWidget *> lines;
    for (const GeoEngine &e : engines)
        lines << engineLine(e);
    parts << card(QStringLiteral("geo.byEngine"), lines);
    // Most cited first, whatever order the reply lists them in; a domain without a count last.
    QList<QJsonObject> domains = geo.topDomains();
    // The fallback of -1 puts a domain without a count below one that has a count of 0. The sort
    // is stable, so domains with equal counts stay in the reply's order.
    std::stable_sort(domains.begin(), domains.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return models::jn(a, QStringLiteral("n")).value_or(-1) > models::jn(b, QStringLiteral("n")).value_or(-1);
    });
    if (!domains.isEmpty()) {
        QList<QWidget *> rows;
        // Cut after the sort, so these are the ten highest counts; a shorter list is taken whole.
        for (const QJsonObject &d : domains.mid(0, 10))
            rows << domainLine(d);
        parts << card(QStringLiteral("geo.citedDomains"), rows);
    }
    return new ui::VCol(parts, 16);
}

} // namespace qm
