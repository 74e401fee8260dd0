/*
 * Shows one keyword's history from a single provider cell that is read in two ways. The cell body
 * turns each value into tiles, a line card and, when there are any, the top results; a watcher on
 * the same cell puts the keyword itself into the title. historyFigures() runs once per build, and
 * the tiles and the line card share its result. The helpers above the class only build widgets
 * from the data they are given and keep no state.
 */
#include "features/sites/keyword_screen.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/links.h"
#include "features/shared/screen_actions.h"
#include "features/sites/keyword_rows.h"
#include "features/sites/tile_row.h"
#include "ui/charts/sparkline.h"
#include "ui/charts/stat_tile.h"
#include "ui/layout/app_divider.h"
#include "ui/layout/skeleton.h"
#include "ui/layout/tappable.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"

namespace qm {

namespace {

using keyword_rows::plainNumber;
using ui::AppText;
using ui::Text;
using ui::TextVariant;

// The aggregate takes the keyword first and the site second, the reverse of the parameters here.
// Both are strings, so a swap would still compile.
providers::SiteItemArg argOf(const QString &id, const QString &kwId) { return {kwId, id}; }

// Wraps a view so that a click opens the address outside the app. The handler keeps its own copy
// of the address, and the task is detached since nothing here waits for it.
QWidget *opensWeb(QWidget *view, const QString &name, const QString &url)
{
    auto *tap = new ui::Tappable(view, name, [url] { async::detach(links::openWeb(url), QStringLiteral("sites")); });
    tap->setCursor(Qt::PointingHandCursor);
    return tap;
}

// Position and change come from the history entries, while volume and KD come from the reply's
// keyword object.
QWidget *tilesOf(const KeywordHistory &history, const keyword_rows::HistoryFigures &f)
{
    const QJsonObject keyword = history.keyword();
    // The delta is a percentage in which positive means a better rank; it is unset when the
    // history gives no start or no current position.
    ui::StatTile::Options position{
        .label = Text::tr(QStringLiteral("keywords.position")), .value = plainNumber(f.current), .delta = f.change};
    ui::StatTile::Options volume{.label = Text::tr(QStringLiteral("keywords.volume")),
                                 .value = format::fmtNumber(models::jn(keyword, QStringLiteral("volume")), 0)};
    ui::StatTile::Options kd{.label = QStringLiteral("KD"), .value = plainNumber(models::jn(keyword, QStringLiteral("kd")))};
    return new sites::TileRow({new ui::StatTile(position), new ui::StatTile(volume), new ui::StatTile(kd)});
}

QWidget *lineCard(const keyword_rows::HistoryFigures &f)
{
    QList<QWidget *> parts{new AppText(Text::tr(QStringLiteral("keywords.last90")), TextVariant::label)};
    // A line needs two points. Ten entries of which one has a numeric position still count as one
    // point and show the text, while the dates below appear all the same.
    if (f.points.size() < 2)
        parts << (new AppText(Text::tr(QStringLiteral("keywords.noHistory")), TextVariant::body))->setMuted();
    else
        parts << new ui::Sparkline(f.points, std::nullopt, 80, {}, 2);
    // Copied out of `f`, because the text closures capture them by value and do not depend on the
    // figures outliving this call.
    const QJsonValue first = f.firstDate;
    const QJsonValue last = f.lastDate;
    // One flag serves both dates: hasFirst and hasLatest are set from the same test, that there
    // are entries at all.
    const bool any = f.hasFirst;
    auto *from =
        (new AppText(Text::of([first, any] { return any ? format::fmtDate(first) : QString(); }), TextVariant::caption))->setMuted();
    auto *to = (new AppText(Text::of([last, any] { return any ? format::fmtDate(last) : QString(); }), TextVariant::caption))
                   ->setMuted()
                   ->setAlign(Qt::AlignRight);
    auto *dates = new ui::HRow({from, to}, 8, ui::CrossAxis::center, ui::MainAxis::spaceBetween);
    parts << dates;
    // This is the last entry's address, not the last one that had any, so a latest entry without
    // one shows no link.
    if (f.url && !f.url->isEmpty()) {
        auto *url = (new AppText(*f.url, TextVariant::caption))->setColor(&AppTheme::primary)->setMaxLines(1);
        parts << opensWeb(url, *f.url, *f.url);
    }
    QList<QWidget *> badges;
    // aiCited only changes the badge's text and tone; without aiOverview it shows nothing.
    if (f.aiOverview)
        badges << (f.aiCited ? new ui::AppBadge(Text::tr(QStringLiteral("keywords.aiCited")), Tone::success)
                             : new ui::AppBadge(Text::tr(QStringLiteral("keywords.aiOverview")), Tone::info));
    if (!f.intent.isEmpty())
        badges << new ui::AppBadge(f.intent, Tone::neutral);
    if (!badges.isEmpty())
        parts << new ui::HRow(badges, 6, ui::CrossAxis::center);
    return ui::GlassCard::column(parts);
}

QWidget *topCard(const QList<QJsonObject> &top)
{
    auto *heading = new AppText(Text::tr(QStringLiteral("keywords.topResults")), TextVariant::label);
    auto *head = new ui::VCol({heading}, 0);
    head->setContentsMargins(16, 14, 16, 10);
    QList<QWidget *> rows{head};
    // At most ten results; mid() returns what there is when the list is shorter.
    for (const QJsonObject &entry : top.mid(0, 10)) {
        auto *rank = (new AppText(models::js(entry, QStringLiteral("rank")), TextVariant::label))->setMuted();
        // A fixed width keeps the domains aligned whether the rank has one digit or two.
        rank->setFixedWidth(24);
        const QString url = models::js(entry, QStringLiteral("url"));
        auto *domain = (new AppText(models::js(entry, QStringLiteral("domain")), TextVariant::label))->setMaxLines(1);
        auto *urlText = (new AppText(url, TextVariant::caption))->setMuted()->setMaxLines(1);
        auto *texts = new ui::VCol({domain, opensWeb(urlText, url, url)}, 2);
        auto *line = new ui::HRow({rank, texts}, 10, ui::CrossAxis::center);
        line->setFill(texts);
        line->setContentsMargins(16, 10, 16, 10);
        // Each line brings its own divider above it, so the first one also separates the heading
        // from the results.
        rows << new ui::VCol({new ui::AppDivider(0), line}, 0);
    }
    auto *card = new ui::GlassCard(new ui::VCol(rows, 0));
    // The card's own padding is off so that dividers reach its edges; the heading and the lines
    // set their own margins.
    card->setPadded(false)->setHue(Hue::cyan);
    return card;
}

} // namespace

// The base class is initialised before the members, so the refresh closure copies both parameters
// before the moves below empty them.
KeywordScreen::KeywordScreen(QString id, QString kwId, QWidget *parent)
    : ui::AppScreen({.title = Text::tr(QStringLiteral("keywords.history")),
                     .onRefresh = [arg = argOf(id, kwId)] { screens::startRefresh(providers::keywordHistoryProvider(arg)); }},
                    {}, parent),
      m_id(std::move(id)),
      m_kwId(std::move(kwId))
{
    // Built from the members, as the parameters have been moved from by now.
    const auto cell = providers::keywordHistoryProvider(argOf(m_id, m_kwId));
    addChild(new screens::CellBody<providers::Map>(
        cell, [this](const providers::Map &history) { return buildBody(history); }, [] { return new ui::SkeletonList(3, 90); },
        screens::CellBody<providers::Map>::Retry::none));
    auto *watcher = new state::Watcher(this);
    watcher->watch(cell, [this](const state::AsyncValue<providers::Map> &v) {
        // While the cell has no value, loading or failed, the title stays as it is.
        if (!v.hasValue())
            return;
        const QString keyword = models::js(KeywordHistory(v.value()).keyword(), QStringLiteral("keyword"));
        // A keyword that is missing or empty falls back to the general title, which also replaces
        // one set by an earlier value.
        titleText()->setText(keyword.isEmpty() ? Text::tr(QStringLiteral("keywords.history")) : Text(keyword));
    });
}

QWidget *KeywordScreen::buildBody(const providers::Map &map)
{
    const KeywordHistory history(map);
    const keyword_rows::HistoryFigures f = keyword_rows::historyFigures(history);
    QList<QWidget *> parts{tilesOf(history, f), lineCard(f)};
    // An empty list gets no card at all rather than a heading with nothing under it.
    if (const QList<QJsonObject> top = history.top(); !top.isEmpty())
        parts << topCard(top);
    return new ui::VCol(parts, 16);
}

} // namespace qm
