/*
 * Builds the whole body of a site's page from its JSON and issue rows, as a single column of
 * cards. buildSiteBody calls one helper per block in display order and returns the finished view,
 * plus the crawl button when the user may write. The helpers read the same site object through
 * typed views such as SiteDetail and SiteListItem and share no mutable state; only actionRow
 * writes to the result directly. Taps leave through screens::open, while crawling and sharing go
 * back to the caller through its callbacks.
 */
#include "features/sites/site_body.h"
#include "core/api/models.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/links.h"
#include "features/shared/screen_actions.h"
#include "features/shared/site_visuals.h"
#include "features/shared/texts.h"
#include "features/sites/issue_group_row.h"
#include "features/sites/source_folder_card.h"
#include "ui/brand/brand_parts.h"
#include "ui/charts/score_ring.h"
#include "ui/charts/sparkline.h"
#include "ui/icon.h"
#include "ui/layout/app_divider.h"
#include "ui/layout/app_list_item.h"
#include "ui/layout/empty_state.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_link.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include <algorithm>

namespace qm::sites {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

// Shared by the health card and the empty issue list, so both describe an uncrawled site in the
// same words.
const QString kNeverCrawled = QStringLiteral("sites.neverCrawled");

// A key missing from the map counts as 0, so callers can add up counts without checking for
// presence.
qint64 countOf(const QMap<QString, qint64> &counts, const char *key) { return counts.value(QString::fromLatin1(key)); }

using screens::trText;

// Builds the top card: the score ring beside the site's names and crawl state, with the issue
// badges underneath. The ring and the card's hue both come from the health score, so they change
// together.
QWidget *healthCard(const QJsonObject &site)
{
    const SiteListItem item(site);
    const SiteDetail detail(site);
    auto *ring = new ui::ScoreRing(item.healthScore(), 100, 8, trText("sites.health"));

    QList<QWidget *> texts;
    texts << new AppText(item.domain(), TextVariant::mono);
    texts << (new AppText(item.name(), TextVariant::title))->setMaxLines(2);
    // Starts from the never-crawled text and replaces it only if a last crawl exists. The closure
    // copies the finish time and page count, because the optional they come from ends with the if
    // block.
    Text crawled = Text::tr(kNeverCrawled);
    if (const auto last = detail.lastCrawl()) {
        const QJsonValue finished = last->value(QStringLiteral("finishedAt"));
        const qint64 pages = models::ji(*last, QStringLiteral("pages"));
        crawled = Text::of([finished, pages] {
            return i18n::tr(
                QStringLiteral("sites.lastCrawl"),
                {{QStringLiteral("when"), format::fmtAgo(finished)}, {QStringLiteral("pages"), format::fmtNumber(double(pages))}});
        });
    }
    texts << (new AppText(crawled, TextVariant::caption))->setMuted();

    const QList<QJsonObject> history = detail.scoreHistory();
    // A trend needs at least two points, so a site with a single score gets no sparkline. An entry
    // without a score is plotted as 0 rather than dropped.
    if (history.size() >= 2) {
        QList<double> scores;
        for (const QJsonObject &h : history)
            scores << models::jn(h, QStringLiteral("score")).value_or(0);
        auto *spark = new ui::Sparkline(scores, 96, 26, &AppTheme::accent, 2);
        auto *label = (new AppText(trText("sites.scoreTrend"), TextVariant::caption))->setFaint();
        texts << new ui::HRow({spark, label}, 8);
    }
    // Independent of the last crawl: a site being crawled again shows both the earlier result and
    // this progress badge.
    if (const auto running = detail.runningCrawl()) {
        const qint64 pages = models::ji(*running, QStringLiteral("pagesCrawled"));
        auto *badge = new ui::AppBadge(trText("sites.crawling", {{QStringLiteral("pages"), pages}}), Tone::cyan);
        texts << new ui::HRow({badge}, 0);
    }
    auto *column = new ui::VCol(texts, 6);
    auto *row = new ui::HRow({ring, column}, 16, ui::CrossAxis::center);
    row->setFill(column);

    // The severity badges count issues, while the last badge compares affected pages with the
    // site's total pages.
    const auto totals = detail.issueTotals();
    auto *badges = new ui::HRow({screens::severityCountBadge(countOf(totals, "critical"), QStringLiteral("critical"), Tone::danger),
                                 screens::severityCountBadge(countOf(totals, "serious"), QStringLiteral("serious"), Tone::serious),
                                 screens::severityCountBadge(countOf(totals, "warning"), QStringLiteral("warning"), Tone::neutral),
                                 new ui::AppBadge(trText("sites.pagesAffected",
                                                         {{QStringLiteral("count"), models::ji(site, QStringLiteral("affectedPages"))},
                                                          {QStringLiteral("total"), detail.pages()}}),
                                                  Tone::neutral)},
                                6, ui::CrossAxis::center, ui::MainAxis::start, true);

    auto *card = new ui::GlassCard(new ui::VCol({row, badges}, 6));
    card->setVariant(ui::CardVariant::tinted)->setHue(screens::scoreHue(item.healthScore(), Hue::neutral));
    return card;
}

// Builds the row of main buttons. Sharing is offered to everyone, crawling only to users who may
// write; for the others out.crawlButton is left as it was.
QWidget *actionRow(const SiteBodyInput &in, SiteBody &out)
{
    QList<QWidget *> buttons;
    if (in.canWrite) {
        auto *crawl = new ui::AppButton(trText("sites.crawlNow"), ui::ButtonVariant::accent, ui::ButtonSize::md, in.onCrawl);
        crawl->setIcon(ui::Icon("refresh"))->setExpand(true);
        // Busy reflects the caller's own pending action, so a body rebuilt during the request
        // still shows it. Disabled reflects a crawl already running according to the site data,
        // which blocks starting a second one from here.
        crawl->setBusy(in.busy == QLatin1String("crawl"));
        crawl->setDisabled(SiteDetail(in.site).runningCrawl().has_value());
        // Gives the caller a handle on the button, which also sits in the row, so its state can be
        // changed without rebuilding the body.
        out.crawlButton = crawl;
        buttons << crawl;
    }
    auto *share = new ui::AppButton(trText("reports.share"), ui::ButtonVariant::aurora, ui::ButtonSize::md, in.onShare);
    share->setIcon(ui::Icon("share"))->setExpand(true);
    buttons << share;
    auto *row = new ui::HRow(buttons, 10, ui::CrossAxis::center);
    // Marks each button as filling, so the same code serves a row of one button or two.
    for (QWidget *b : buttons)
        row->setFill(b);
    return row;
}

// Builds the tappable card that leads to the to-do page. The caller adds it only for a count above
// 0, so there is no wording for zero here.
QWidget *pendingCard(qint64 pending)
{
    auto *icon = new ui::IconView(ui::Icon("task_alt"), 24, &AppTheme::accent);
    auto *label = (new AppText(trText("sites.pendingTasks", {{QStringLiteral("count"), pending}}), TextVariant::label))
                      ->setWeight(ui::TextWeight::semibold);
    auto *chevron = new ui::IconView(ui::Icon("chevron_right"), 18, &AppTheme::textFaint);
    auto *row = new ui::HRow({icon, label, chevron}, 10, ui::CrossAxis::center);
    row->setFill(label);
    auto *card = new ui::GlassCard(row);
    card->setVariant(ui::CardVariant::tinted)->setHue(Hue::lime);
    // The handler is stored on the very card it captures, and the card serves as the widget from
    // which the page is opened.
    card->setOnTap([card] { screens::open(card, QStringLiteral("/todo")); });
    return card;
}

// Plain data for one navigation row. The entries in sectionList are filled by position, so the
// field order must match them; a null badge means that the row has no trailing widget.
struct SectionRow {
    Text title;
    Text subtitle;
    ui::Icon icon;
    Hue hue;
    QWidget *badge;
    QString path;
};

// Lists the linked traffic sources: with both flags set it gives "Search Console · GA4", with
// neither the not-linked text. It runs inside a text closure, so the translation is looked up when
// the text is evaluated.
QString trafficSubtitle(const QJsonObject &integrations)
{
    QStringList names;
    if (models::jb(integrations, QStringLiteral("gsc")))
        names << QStringLiteral("Search Console");
    if (models::jb(integrations, QStringLiteral("ga4")))
        names << QStringLiteral("GA4");
    return names.isEmpty() ? i18n::tr(QStringLiteral("traffic.notLinked")) : names.join(QStringLiteral(" · "));
}

// Builds the navigation list to the site's other pages, with a live summary under most titles. All
// figures come from the site object except the issue group count, which the caller passes in.
QWidget *sectionList(const QJsonObject &site, qsizetype issueGroups, const QString &id)
{
    const SiteDetail detail(site);
    const auto totals = detail.issueTotals();
    const qint64 critical = countOf(totals, "critical");
    // The issue badge shows critical plus serious, but only critical turns it red: 0 and 4 give a
    // neutral 4, while 1 and 4 give a red 5.
    const qint64 urgent = critical + countOf(totals, "serious");
    const auto content = detail.content();
    // Drafts and items in review are added together as waiting; the sum feeds both the subtitle
    // and the badge, which appears from 1 upwards.
    const qint64 waiting = countOf(content, "review") + countOf(content, "draft");
    const qint64 published = countOf(content, "published");
    const QJsonObject integrations = models::jmo(site, QStringLiteral("integrations"));
    const auto uptime = detail.uptime();

    // The badge stays null unless a monitor exists and reports "down", so a missing monitor raises
    // no alarm.
    QWidget *monitorBadge = nullptr;
    if (uptime && uptime->status() == QLatin1String("down"))
        monitorBadge = new ui::AppBadge(trText("monitors.status.down"), Tone::danger);

    // The order here is the order on screen. Closures for the traffic and monitor subtitles copy
    // their JSON objects, as the function's references do not outlive the build; QJsonObject
    // shares its data, so these copies are cheap.
    const QList<SectionRow> rows{
        {trText("issues.title"), trText("issues.subtitle", {{QStringLiteral("count"), qlonglong(issueGroups)}}), ui::Icon("bug_report"),
         Hue::danger, new ui::AppBadge(QString::number(urgent), critical > 0 ? Tone::danger : Tone::neutral),
         Routes::issue(id, QStringLiteral("_all"))},
        {trText("keywords.title"), trText("keywords.tracked", {{QStringLiteral("count"), detail.trackedKeywords()}}), ui::Icon("vpn_key"),
         Hue::cyan, nullptr, Routes::keywords(id)},
        {trText("backlinks.title"), trText("backlinks.subtitle"), ui::Icon("link"), Hue::blue, nullptr, Routes::backlinks(id)},
        {trText("competitors.title"), trText("competitors.subtitle"), ui::Icon("sports_kabaddi"), Hue::magenta, nullptr,
         Routes::competitors(id, SiteListItem(site).domain())},
        {trText("traffic.title"), Text::of([integrations] { return trafficSubtitle(integrations); }), ui::Icon("trending_up"), Hue::lime,
         nullptr, Routes::traffic(id)},
        {trText("content.title"),
         trText("content.summary", {{QStringLiteral("review"), waiting}, {QStringLiteral("published"), published}}),
         ui::Icon("description"), Hue::violet, waiting >= 1 ? new ui::AppBadge(QString::number(waiting), Tone::accent) : nullptr,
         Routes::content(id)},
        {trText("monitors.title"), uptime ? Text::of([site] { return monitorLine(site); }) : trText("monitors.noMonitor"),
         ui::Icon("monitor_heart"), Hue::success, monitorBadge, Routes::monitors(id)},
        {trText("geo.title"), trText("geo.subtitle"), ui::Icon("auto_awesome"), Hue::magenta, nullptr, Routes::geo(id)},
        {trText("local.title"), trText(models::jb(integrations, QStringLiteral("gbp")) ? "local.linked" : "local.notLinked"),
         ui::Icon("place"), Hue::warning, nullptr, Routes::local(id)},
    };
    // The group is created empty because each row's tap handler captures it as the widget to open
    // from; the rows are added afterwards.
    auto *group = new ui::ListGroup(trText("sites.sections"), {});
    for (const SectionRow &r : rows) {
        ui::AppListItem::Options o{.title = r.title,
                                   .subtitle = r.subtitle,
                                   .icon = r.icon,
                                   .hue = r.hue,
                                   .trailing = r.badge,
                                   .onTap = [group, path = r.path] { screens::open(group, path); },
                                   .chevron = true};
        group->addRow(new ui::AppListItem(o));
    }
    return group;
}

// Builds the card of leading issues, taking at most eight in the order given and without sorting.
// The section list above still counts all groups.
QWidget *topIssues(const QJsonObject &site, const api::JsonRows &issues, const QString &id)
{
    const SiteDetail detail(site);
    QList<QWidget *> rows;
    // The card has to exist before its rows, since each IssueGroupRow receives it; its child is
    // set once the rows are complete. It is unpadded, so the rows and dividers handle their own
    // insets.
    auto *card = new ui::GlassCard;
    card->setPadded(false)->setHue(Hue::cyan);
    for (int i = 0; i < std::min(8, issues.size()); ++i) {
        // The divider goes before each row but the first, so three issues give five widgets and
        // none trails at the end.
        if (!rows.isEmpty())
            rows << new ui::AppDivider(16);
        rows << new IssueGroupRow(IssueGroup(issues.at(i)), id, card);
    }
    // An empty list has two meanings: after a crawl it means no issues, without one it means that
    // nothing was looked at yet. The text follows the last crawl to keep them apart.
    if (rows.isEmpty()) {
        auto *none =
            (new AppText(Text::tr(detail.lastCrawl() ? QStringLiteral("issues.none") : kNeverCrawled), TextVariant::body))->setMuted();
        // Supplies the 16 pixel margins that the unpadded card does not give this text.
        auto *padded = new ui::VCol({none}, 0);
        padded->setContentsMargins(16, 16, 16, 16);
        rows << padded;
    }
    card->setChild(new ui::VCol(rows, 0));
    ui::Section::Options section{.eyebrow = trText("issues.eyebrow"), .title = trText("issues.top")};
    return new ui::Section(section, {card});
}

ui::AppBadge *integrationBadge(Text text, bool on) { return new ui::AppBadge(std::move(text), on ? Tone::cyan : Tone::neutral); }

// Builds the row of integration badges, cyan when on and neutral when off, followed by the link
// for managing them on the web.
QWidget *integrations(const QJsonObject &site, const QString &id)
{
    const QJsonObject map = models::jmo(site, QStringLiteral("integrations"));
    const SiteIntegrations in(map);
    // Captures the map by reference, which holds because the lambda is used only within this
    // function. The text closures below may run later and therefore copy what they need.
    const auto flag = [&map](const char *key) { return models::jb(map, QString::fromLatin1(key)); };
    // A missing name and an empty one are treated alike, both for the repository and for the
    // channel, and turn the badge off.
    const QString repo = in.repo().value_or(QString());
    const QString channel = in.contentChannel().value_or(QString());
    const std::optional<QString> seen = in.pixelLastSeenAt();

    // There are three wordings: the bare name when the pixel is off, the name with a not-seen text
    // when it is on without a sighting, and the name with the time since the last sighting.
    Text pixel = QStringLiteral("Pixel");
    if (in.pixel()) {
        pixel = Text::of([seen] {
            return QStringLiteral("Pixel · ") + (seen ? format::fmtAgo(*seen) : i18n::tr(QStringLiteral("sites.pixelNotSeen")));
        });
    }
    Text channelText = Text::of([channel] {
        return channel.isEmpty() ? i18n::tr(QStringLiteral("content.noChannel"))
                                 : i18n::tr(QStringLiteral("content.channel")) + QStringLiteral(": ") + channel;
    });
    auto *badges =
        new ui::HRow({integrationBadge(QStringLiteral("Search Console"), flag("gsc")), integrationBadge(QStringLiteral("GA4"), flag("ga4")),
                      integrationBadge(QStringLiteral("Business Profile"), flag("gbp")),
                      integrationBadge(repo.isEmpty() ? QStringLiteral("GitHub") : QStringLiteral("GitHub · ") + repo, !repo.isEmpty()),
                      integrationBadge(pixel, in.pixel()), integrationBadge(QStringLiteral("IndexNow"), in.indexnow()),
                      integrationBadge(channelText, !channel.isEmpty()), integrationBadge(QStringLiteral("llms.txt"), in.llmsTxt())},
                     6, ui::CrossAxis::center, ui::MainAxis::start, true);
    auto *web = ui::webLink(QStringLiteral("/sites/") + id, trText("sites.manageWeb"));
    ui::Section::Options section{.eyebrow = trText("sites.integrationsEyebrow"), .title = trText("sites.integrations")};
    return new ui::Section(section, {badges, new ui::HRow({web}, 0)});
}

// Builds the faint closing line with the date the site was added, formatted inside the closure
// from a copied value.
QWidget *addedOn(const QJsonObject &site)
{
    const QJsonValue created = site.value(QStringLiteral("createdAt"));
    return (new AppText(Text::of([created] {
                            return i18n::tr(QStringLiteral("sites.addedOn"),
                                            {{QStringLiteral("date"), format::fmtDate(created, {.longMonth = true, .year = true})}});
                        }),
                        TextVariant::caption))
        ->setFaint();
}

} // namespace

// Joins status, 30-day uptime and indexed pages into one line; sectionList uses it as the monitor
// subtitle. It also copes with a site that has no uptime data, where the percentage becomes the
// absent mark.
QString monitorLine(const QJsonObject &site)
{
    const auto uptime = SiteDetail(site).uptime();
    const std::optional<QString> status = uptime ? uptime->status() : std::nullopt;
    // A missing status tries the "unknown" key and ends as an empty string if that has no
    // translation; an untranslated status is shown as it came.
    const QString state =
        i18n::trOr(QStringLiteral("monitors.status.") + status.value_or(QStringLiteral("unknown")), status.value_or(QString()));
    const std::optional<double> fraction = uptime ? uptime->uptime30d() : std::nullopt;
    // Fixed-point with two decimals, not in the locale's number format.
    const QString percent = fraction ? QString::number(*fraction * 100, 'f', 2) + QLatin1Char('%') : format::absent;
    // Only the "pass" verdict counts as indexed, and a missing entry gives 0.
    const qint64 indexed = SiteDetail(site).index().counts().value(QStringLiteral("pass"));
    const QString pages = i18n::tr(QStringLiteral("monitors.indexed"), {{QStringLiteral("count"), indexed}});
    return QStringList{state, percent, pages}.join(QStringLiteral(" · "));
}

// Assembles the page from top to bottom, so the order of the calls is the order on screen. The two
// optional blocks are skipped entirely, leaving no empty slot in the column.
SiteBody buildSiteBody(const SiteBodyInput &in)
{
    SiteBody out;
    QList<QWidget *> parts;
    parts << healthCard(in.site);
    // Fills out.crawlButton as a side effect, so it must receive the same object that is returned
    // below.
    parts << actionRow(in, out);
    if (const qint64 pending = SiteDetail(in.site).pendingTasks(); pending > 0)
        parts << pendingCard(pending);
    // The folder card is built by the caller and becomes part of this column; null means that
    // there is none to show.
    if (in.folderCard)
        parts << in.folderCard;
    parts << sectionList(in.site, in.issues.size(), in.siteId);
    parts << topIssues(in.site, in.issues, in.siteId);
    parts << integrations(in.site, in.siteId);
    parts << addedOn(in.site);
    out.view = new ui::VCol(parts, 16);
    return out;
}

} // namespace qm::sites
