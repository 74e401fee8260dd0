/*
 * Builds the blocks of the overview page as widget trees from the parsed service documents. Values
 * that a callback needs later are copied into it first, because the document or list item passed
 * in may be gone by the time it runs. Numbers and ages that need formatting go in as Text::of
 * callbacks rather than finished strings. Cards that lead somewhere open their route through
 * screens::open with the card itself as the starting widget, so their handler can only be set once
 * the card exists.
 */
#include "features/overview/overview_cards.h"
#include "core/api/models.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/links.h"
#include "features/shared/screen_actions.h"
#include "features/shared/site_visuals.h"
#include "features/shared/texts.h"
#include "ui/brand/brand_parts.h"
#include "ui/charts/card_grid.h"
#include "ui/charts/score_ring.h"
#include "ui/charts/stat_tile.h"
#include "ui/icon.h"
#include "ui/layout/app_divider.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include "ui/primitives/tiles.h"

namespace qm::overview {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

using screens::trText;

// A severity that the document doesn't list counts as 0, because QMap::value() returns a
// default-constructed number for a missing key.
qint64 countOf(const QMap<QString, qint64> &counts, const char *key) { return counts.value(QString::fromLatin1(key)); }

QString integerText(qint64 n) { return QString::number(n); }

// Sets the label and value only; statTiles() adds the tone and, for the clicks tile, either the
// delta and spark values or a hint.
ui::StatTile::Options tileOf(Text label, Text value)
{
    ui::StatTile::Options o{.label = std::move(label), .value = std::move(value)};
    return o;
}

// The overview's cards of lists: glass, cyan, corner value 18.
ui::GlassCard *listCard(QWidget *child, std::function<void()> onTap)
{
    auto *card = new ui::GlassCard(child);
    card->setHue(Hue::cyan)->setRadius(18);
    // May be an empty function: attentionCard() and siteRow() pass {} and set their handler
    // afterwards, since it has to capture the card returned from here.
    card->setOnTap(std::move(onTap));
    return card;
}

} // namespace

QWidget *healthCard(const Overview &overview)
{
    // Stays an optional all the way: the ring and scoreHue() both receive "no score" as such, so
    // it is never mistaken for a score of 0.
    const std::optional<double> avg = overview.avgHealth();
    auto *ring = new ui::ScoreRing(avg, 96, 8, trText("overview.health"));
    const auto totals = overview.issueTotals();
    auto *badges = new ui::HRow({screens::severityCountBadge(countOf(totals, "critical"), QStringLiteral("critical"), Tone::danger),
                                 screens::severityCountBadge(countOf(totals, "serious"), QStringLiteral("serious"), Tone::serious),
                                 screens::severityCountBadge(countOf(totals, "warning"), QStringLiteral("warning"), Tone::neutral)},
                                6, ui::CrossAxis::center, ui::MainAxis::start, true);
    auto *column = new ui::VCol(
        {new AppText(trText("overview.portfolio"), TextVariant::mono),
         new AppText(trText("overview.sitesCount", {{QStringLiteral("count"), overview.sites()}}), TextVariant::title), badges,
         (new AppText(trText("overview.affectedPages", {{QStringLiteral("count"), overview.affectedPages()}}), TextVariant::caption))
             ->setMuted()},
        8);
    auto *row = new ui::HRow({ring, column}, 18, ui::CrossAxis::center);
    row->setFill(column);
    auto *card = new ui::GlassCard(row);
    // No score draws magenta here, unlike the site cards.
    card->setVariant(ui::CardVariant::tinted)->setHue(screens::scoreHue(avg, Hue::magenta));
    // The card holds this handler, so the raw pointer captured in it is valid whenever a tap runs
    // it.
    card->setOnTap([card] { screens::open(card, QStringLiteral("/sites")); });
    return card;
}

QWidget *statTiles(const Overview &overview)
{
    // Reads the same "pending" object that the page hands to pendingCard(), so the tile and that
    // card show the same total.
    const Pending pending(models::jmo(overview.json(), QStringLiteral("pending")));
    const qint64 total = pending.total();
    const qint64 down = overview.monitorsDown();
    const qint64 leads = overview.leadsNew7d();

    ui::StatTile::Options pendingTile = tileOf(trText("overview.pending"), integerText(total));
    pendingTile.tone = total > 0 ? Tone::accent : Tone::neutral;

    ui::StatTile::Options downTile =
        tileOf(trText("overview.down"), integerText(down) + QLatin1Char('/') + integerText(overview.monitorsTotal()));
    // With 2 of 9 monitors down the tile reads "2/9" in the danger tone. Nothing down gives the
    // success tone, which includes "0/0" for an organisation without monitors.
    downTile.tone = down <= 0 ? Tone::success : Tone::danger;

    // Starts with the placeholder for a missing value; it stays, joined by the "not linked" hint,
    // when the document has no traffic data.
    ui::StatTile::Options clicksTile = tileOf(trText("overview.clicks7d"), format::absent);
    if (const auto traffic = overview.traffic()) {
        // Copied out because traffic ends with this block, while the callback below can run later.
        // The cast to double there is exact for counts up to 2^53.
        const qint64 clicks = traffic->clicks();
        clicksTile.value = Text::of([clicks] { return format::fmtNumber(double(clicks)); });
        clicksTile.delta = traffic->clicksDelta();
        clicksTile.spark = traffic->sparks();
        clicksTile.tone = Tone::cyan;
    } else {
        clicksTile.hint = trText("traffic.notLinked");
    }

    ui::StatTile::Options leadsTile = tileOf(trText("overview.leads7d"), integerText(leads));
    leadsTile.tone = leads > 0 ? Tone::violet : Tone::neutral;

    return new ui::StatGrid(
        {new ui::StatTile(pendingTile), new ui::StatTile(downTile), new ui::StatTile(clicksTile), new ui::StatTile(leadsTile)}, 12);
}

QWidget *pendingCard(const QJsonObject &pendingMap)
{
    const Pending pending(pendingMap);
    auto *tile = new ui::HueTile(Hue::lime, 38, ui::Icon("done_all"), 20);
    auto *title = new AppText(trText("overview.pendingTitle", {{QStringLiteral("count"), pending.total()}}), TextVariant::heading);
    auto *breakdown = (new AppText(trText("overview.pendingBreakdown",
                                          {{QStringLiteral("ws"), pending.workspace()},
                                           {QStringLiteral("content"), pending.content()},
                                           {QStringLiteral("social"), pending.social()}}),
                                   TextVariant::caption))
                          ->setMuted();
    auto *texts = new ui::VCol({title, breakdown}, 2);
    auto *arrow = new ui::IconView(ui::Icon("arrow_forward"), 20, &AppTheme::accent);
    auto *row = new ui::HRow({tile, texts, arrow}, 14, ui::CrossAxis::center);
    row->setFill(texts);
    auto *card = new ui::GlassCard(row);
    card->setVariant(ui::CardVariant::tinted)->setHue(Hue::lime);
    card->setOnTap([card] { screens::open(card, QStringLiteral("/todo")); });
    return card;
}

QWidget *attentionCard(const AttentionItem &item)
{
    QList<QWidget *> texts;
    texts << (new AppText(item.title(), TextVariant::label))->setWeight(ui::TextWeight::semibold)->setMaxLines(2);
    // A missing body and an empty one are treated alike, so neither leaves a blank line between
    // the title and the age.
    if (const auto body = item.body(); body && !body->isEmpty())
        texts << (new AppText(*body, TextVariant::caption))->setMuted()->setMaxLines(2);
    // The timestamp is captured rather than the finished text, so the age is worked out when the
    // callback runs and not fixed when the card is built.
    const QString created = item.createdAt();
    texts << (new AppText(Text::of([created] { return format::fmtAgo(created); }), TextVariant::caption))->setFaint();
    auto *column = new ui::VCol(texts, 2);
    auto *dotBox = new ui::VCol({new ui::SeverityDot(item.severity())}, 0, ui::CrossAxis::center);
    // The row aligns its children at the top, so these 5 pixels push the dot down towards the
    // middle of the title's first line.
    dotBox->setContentsMargins(0, 5, 0, 0);
    auto *row = new ui::HRow({dotBox, column}, 12, ui::CrossAxis::start);
    row->setFill(column);
    // Copied for the tap handler, which resolves the link only when tapped. A missing link or one
    // without a matching route gives no value and falls back to the notifications list.
    const std::optional<QString> href = item.href();
    auto *card = listCard(row, {});
    card->setOnTap([card, href] { screens::open(card, links::resolveRoute(href).value_or(QStringLiteral("/notifications"))); });
    return card;
}

// Expects at least one issue; an empty list would give a card without rows, and the page leaves
// the block out in that case.
QWidget *topIssuesCard(const QList<TopIssue> &issues)
{
    QList<QWidget *> rows;
    for (const TopIssue &issue : issues) {
        // The divider goes in front of every row but the first, so three issues give row, divider,
        // row, divider, row, with no line at either end.
        if (!rows.isEmpty())
            rows << new ui::AppDivider(0);
        auto *title = (new AppText(issue.title(), TextVariant::label))->setWeight(ui::TextWeight::medium)->setMaxLines(1);
        auto *onSites =
            (new AppText(trText("overview.onSites", {{QStringLiteral("count"), issue.sites()}}), TextVariant::caption))->setFaint();
        auto *row = new ui::HRow(
            {new ui::SeverityDot(issue.severity()), title, onSites, new ui::AppBadge(integerText(issue.count()), Tone::neutral)}, 12,
            ui::CrossAxis::center);
        row->setFill(title);
        // The card's own padding is switched off below so that the dividers can run to its edges;
        // the rows therefore bring their own margins.
        row->setContentsMargins(16, 13, 16, 13);
        rows << row;
    }
    auto *card = new ui::GlassCard(new ui::VCol(rows, 0));
    card->setPadded(false)->setHue(Hue::cyan);
    return card;
}

QWidget *siteRow(const QJsonObject &site)
{
    const SiteListItem item(site);
    auto *ring = new ui::ScoreRing(item.healthScore(), 48, 5);
    auto *name = (new AppText(item.name(), TextVariant::label))->setWeight(ui::TextWeight::semibold)->setMaxLines(1);
    const QString domain = item.domain();
    const std::optional<QString> crawled = item.lastCrawlAt();
    // Joins domain and age in one callback, so the "never crawled" wording and the relative age
    // are both produced when the text is evaluated.
    auto *caption = (new AppText(Text::of([domain, crawled] {
                                     const QString age =
                                         crawled ? format::fmtAgo(*crawled) : i18n::tr(QStringLiteral("sites.neverCrawled"));
                                     return domain + QStringLiteral(" · ") + age;
                                 }),
                                 TextVariant::caption))
                        ->setMuted()
                        ->setMaxLines(1);
    auto *texts = new ui::VCol({name, caption}, 2);
    // Read from the raw site object; a site without critical issues gives 0 whether the key is
    // missing or zero.
    const qint64 critical = models::jcounts(site, QStringLiteral("issueTotals")).value(QStringLiteral("critical"));
    // One critical issue is enough to replace the chevron with a red count. The cast gives both
    // branches a common type, as AppBadge and IconView pointers don't convert to each other.
    QWidget *trailing = critical >= 1 ? static_cast<QWidget *>(new ui::AppBadge(integerText(critical), Tone::danger))
                                      : new ui::IconView(ui::Icon("chevron_right"), 20, &AppTheme::textFaint);
    auto *row = new ui::HRow({ring, texts, trailing}, 14, ui::CrossAxis::center);
    row->setFill(texts);
    const QString id = item.id();
    auto *card = listCard(row, {});
    card->setOnTap([card, id] { screens::open(card, Routes::site(id)); });
    return card;
}

} // namespace qm::overview
