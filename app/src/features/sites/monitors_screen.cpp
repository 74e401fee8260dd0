/*
 * Shows uptime, index status and page changes as independent sections, each with its own provider,
 * skeleton and failure handling, so one can fail while the others still show. The static builders
 * turn a reply into widgets through small row helpers and hold no state. Long lists are cut to
 * their first entries in reply order, while the counts shown come from the full lists. Pulling to
 * refresh and refetch both reach the same three providers, but only the pull waits for a result.
 */
#include "features/sites/monitors_screen.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/state/app_container.h"
#include "features/shared/cell_body.h"
#include "features/sites/site_data_parts.h"
#include "ui/brand/brand_parts.h"
#include "ui/charts/sparkline.h"
#include "ui/feedback/error_box.h"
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

// Separators shared by the row helpers, so that from-to pairs and joined facts look the same in
// each section.
const QString kArrow = QStringLiteral(" → ");
const QString kDot = QStringLiteral(" · ");

AppText *heading(const char *key) { return new AppText(Text::tr(QString::fromLatin1(key)), TextVariant::heading); }

AppText *caption(Text text) { return new AppText(std::move(text), TextVariant::caption); }

AppText *muted(Text text) { return caption(std::move(text))->setMuted(); }

// Refreshing waits for the uptime monitor only; its failure shows in its own section.
QCoro::Task<> refreshQuietly(QString id)
{
    // The task runs detached, so an exception has no caller to handle it and is dropped here. The
    // id parameter is taken by value because the coroutine outlives the handler call that started
    // it.
    try {
        co_await providers::appContainer->refresh(providers::uptimeProvider(id));
    } catch (...) {
    }
}

// Builds one outage as two lines, the time span above the error and check count, beside a red dot.
QWidget *incidentRow(const QJsonObject &incident)
{
    const QJsonValue start = incident.value(QStringLiteral("start"));
    const QJsonValue end = incident.value(QStringLiteral("end"));
    const QString error = models::jsn(incident, QStringLiteral("error")).value_or(QString());
    const qint64 checks = models::ji(incident, QStringLiteral("checks"));
    // An end that is null or missing from the JSON means the outage has not finished, so the
    // ongoing text takes the place of a date. The closure holds copies of both values, as the
    // incident is only a reference from the caller's loop.
    auto *when = caption(Text::of([start, end] {
        const QString to =
            end.isNull() || end.isUndefined() ? i18n::tr(QStringLiteral("monitors.ongoing")) : format::fmtDate(end, {.time = true});
        return format::fmtDate(start, {.time = true}) + kArrow + to;
    }));
    auto *what = muted(Text::of([error, checks] {
        return error + kDot + i18n::tr(QStringLiteral("monitors.checks"), {{QStringLiteral("count"), checks}});
    }));
    auto *lines = new ui::VCol({when, what}, 2);
    auto *dot = new ui::Dot(Tone::danger);
    dot->setFixedSize(8, 8);
    auto *row = new ui::HRow({dot, lines}, 10, ui::CrossAxis::center);
    row->setFill(lines);
    return row;
}

// Builds a dropped page as its address over one line with the earlier verdict, an arrow, the
// current verdict and the time since the check.
QWidget *droppedRow(const QJsonObject &page)
{
    const QString previous = models::js(page, QStringLiteral("previous"));
    const QString verdict = models::js(page, QStringLiteral("verdict"));
    const QJsonValue checked = page.value(QStringLiteral("checkedAt"));
    return new ui::VCol({caption(models::js(page, QStringLiteral("url")))->setMaxLines(1), muted(Text::of([previous, verdict, checked] {
                             return previous + kArrow + verdict + kDot + format::fmtAgo(checked);
                         }))},
                        2);
}

// A kind with no translation is shown as its raw text, so a new kind from the server still gets a
// readable badge.
QString kindLabel(const QString &kind)
{
    const QString key = QStringLiteral("monitors.change.") + kind;
    return I18n::has(key) ? i18n::tr(key) : kind;
}

QWidget *changeRow(const ChangeEvent &change)
{
    const QString kind = change.kind();
    const QString created = change.createdAt();
    auto *badge = new ui::AppBadge(Text::of([kind] { return kindLabel(kind); }), Tone::info);
    auto *top = new ui::HRow({badge, muted(Text::of([created] { return format::fmtAgo(created); }))}, 6, ui::CrossAxis::center);
    QList<QWidget *> parts{top, caption(change.url())->setMaxLines(1)};
    const auto before = change.before();
    const auto after = change.after();
    // The comparison line appears when at least one side is known, with ∅ standing for the side
    // that is absent. With no before and an after of "B" it reads "∅ → B". With neither, the row
    // ends at the address.
    if (before || after) {
        const QString none = QStringLiteral("∅");
        parts << muted(before.value_or(none) + kArrow + after.value_or(none))->setMaxLines(2);
    }
    return new ui::VCol(parts, 2);
}

} // namespace

// The refresh handler takes its own copy of id before the member initialiser moves the parameter
// away, so the constructor body works from m_id.
MonitorsScreen::MonitorsScreen(QString id, QWidget *parent)
    : ui::AppScreen({.title = Text::tr(QStringLiteral("monitors.title")),
                     .onRefresh =
                         [id] {
                             // Index status and changes are only marked stale, then uptime is
                             // refreshed in a detached task. A failure of that task therefore
                             // cannot stop the other two from being invalidated.
                             providers::appContainer->invalidate(providers::indexStatusProvider(id));
                             providers::appContainer->invalidate(providers::changesProvider(id));
                             async::detach(refreshQuietly(id), QStringLiteral("monitors"));
                         }},
                    {}, parent),
      m_id(std::move(id))
{
    addChild(heading("monitors.uptime"));
    // The value is optional because a site without a monitor is a successful reply, distinct from
    // a failed request. A failure shows an error box whose retry calls refetch and so reloads the
    // other two sections as well.
    addChild(new screens::CellBody<std::optional<providers::Map>>(
        providers::uptimeProvider(m_id), [](const std::optional<providers::Map> &u) { return buildUptime(u); },
        [] { return new ui::SkeletonList(2, 90); },
        [this](std::exception_ptr error) { return new ui::ErrorBox(error, [this] { refetch(); }); }));

    // No error box below: a failed index leaves its place empty, failed changes read as none.
    addChild(heading("monitors.index"));
    addChild(new screens::CellBody<providers::Map>(
        providers::indexStatusProvider(m_id), [](const providers::Map &index) { return buildIndex(index); },
        [] { return new ui::SkeletonList(1, 90); }, [](std::exception_ptr) { return new QWidget; }));
    addChild(heading("monitors.changes"));
    addChild(new screens::CellBody<providers::Maps>(
        providers::changesProvider(m_id), [](const providers::Maps &changes) { return buildChanges(changes); },
        [] { return new ui::SkeletonList(2, 60); }, [](std::exception_ptr) { return buildChanges({}); }));
    addChild(new ui::HRow({ui::webLink(QStringLiteral("/monitors?site=") + m_id)}, 0));
}

// Invalidates without waiting, so it returns at once and the sections follow their providers. A
// provider added to the screen belongs both here and in the constructor's refresh handler.
void MonitorsScreen::refetch()
{
    providers::appContainer->invalidate(providers::uptimeProvider(m_id));
    providers::appContainer->invalidate(providers::indexStatusProvider(m_id));
    providers::appContainer->invalidate(providers::changesProvider(m_id));
}

QWidget *MonitorsScreen::buildUptime(const std::optional<providers::Map> &value)
{
    // No value means that no monitor exists for the site, so an explanation replaces the tiles,
    // bars and incidents.
    if (!value) {
        ui::EmptyState::Options o{.icon = ui::Icon::outline("monitor_heart"),
                                  .title = Text::tr(QStringLiteral("monitors.noMonitor")),
                                  .text = Text::tr(QStringLiteral("monitors.noMonitorText"))};
        return new ui::EmptyState(o);
    }
    const Uptime up(*value);
    // Uptime and UptimeSummary are two views of the same map; the status is read through the
    // second and the remaining figures through the first.
    const std::optional<QString> status = UptimeSummary(*value).status();
    const std::optional<double> fraction = up.uptime();
    const std::optional<double> avg = up.avgMs();
    // An empty optional equals neither string, so a missing status gets the neutral tone, as does
    // one other than up or down.
    const Tone statusTone = status == QLatin1String("up") ? Tone::success : status == QLatin1String("down") ? Tone::danger : Tone::neutral;
    // The status label is looked up by key. A status without a translation falls back to its own
    // text, and a missing one tries the "unknown" key before the absent mark.
    auto *stats = sites::tileRow({
        sites::statTile("monitors.statusLabel", Text::of([status] {
                            return i18n::trOr(QStringLiteral("monitors.status.") + status.value_or(QStringLiteral("unknown")),
                                              status.value_or(format::absent));
                        }),
                        statusTone),
        // Fixed-point with two decimals, not in the locale's number format.
        sites::statTile("monitors.uptime30", fraction ? QString::number(*fraction * 100, 'f', 2) + QLatin1Char('%') : format::absent,
                        std::nullopt),
        sites::statTile("monitors.avgMs", Text::of([avg] { return avg ? format::fmtNumber(avg) + QStringLiteral(" ms") : format::absent; }),
                        std::nullopt),
    });

    // Daily values are fractions and the bars use percent, so 0.995 becomes 99.5. A day without a
    // value adds a 0 bar instead of being skipped, which keeps one bar per day.
    QList<double> bars;
    for (const QJsonObject &day : up.daily())
        bars << models::jn(day, QStringLiteral("uptime")).value_or(0) * 100;
    const QString url = up.url();
    const std::optional<QString> ssl = up.sslExpiresAt();
    // The certificate part is added only when an expiry date is known; otherwise the line is the
    // address alone.
    auto *address =
        muted(Text::of([url, ssl] { return ssl ? url + QStringLiteral(" · SSL ") + format::fmtDate(*ssl, {.year = true}) : url; }));
    QList<QWidget *> parts{stats,
                           ui::GlassCard::column({new AppText(Text::tr(QStringLiteral("monitors.daily")), TextVariant::label),
                                                  new ui::Bars(bars, &AppTheme::success, 56), address})};
    // Without incidents the card is left out altogether. With 14, the title says 14 while the card
    // lists the first 10; mid also accepts shorter lists.
    const QList<QJsonObject> incidents = up.incidents();
    if (!incidents.isEmpty()) {
        QList<QWidget *> rows;
        for (const QJsonObject &incident : incidents.mid(0, 10))
            rows << incidentRow(incident);
        const qlonglong count = incidents.size();
        parts << sites::rowsCard(Text::tr(QStringLiteral("monitors.incidents"), {{QStringLiteral("count"), count}}), rows, true);
    }
    return new ui::VCol(parts, 16);
}

QWidget *MonitorsScreen::buildIndex(const providers::Map &map)
{
    const IndexStatus index(map);
    // A verdict missing from the counts reads as 0, so the sums below need no presence checks.
    const auto counts = IndexSummary(map).counts();
    const qint64 pass = counts.value(QStringLiteral("pass"));
    const qint64 fail = counts.value(QStringLiteral("fail"));
    const qint64 neutral = counts.value(QStringLiteral("neutral"));
    const QList<QJsonObject> dropped = index.dropped();
    QList<QWidget *> parts;
    // The label shares its key with the site page's monitor line, which gives it the count.
    auto *indexed = sites::statTile("monitors.indexed", QString::number(pass), Tone::success, {{QStringLiteral("count"), pass}});
    // The middle tile adds fail and neutral, but only fail changes its tone. With fail 0 and
    // neutral 5 it shows 5 in neutral; with fail 1 and neutral 5 it shows 6 as a warning.
    parts << sites::tileRow(
        {indexed, sites::statTile("monitors.notIndexed", QString::number(fail + neutral), fail >= 1 ? Tone::warning : Tone::neutral),
         sites::statTile("monitors.dropped", QString::number(dropped.size()), dropped.isEmpty() ? Tone::neutral : Tone::danger)});
    // At most ten pages are listed, while the tile above counts them all. The card has no title
    // because that tile already names the list.
    if (!dropped.isEmpty()) {
        QList<QWidget *> rows;
        for (const QJsonObject &page : dropped.mid(0, 10))
            rows << droppedRow(page);
        parts << sites::rowsCard(std::nullopt, rows, true);
    }
    // The footer is always present, with its own text for an index that was not checked yet. The
    // mismatch count is appended only from 1 upwards.
    const std::optional<QString> last = index.lastCheckedAt();
    const qint64 mismatch = index.canonicalMismatch();
    parts << muted(Text::of([last, mismatch] {
        QString text = last ? i18n::tr(QStringLiteral("monitors.lastChecked"), {{QStringLiteral("when"), format::fmtAgo(*last)}})
                            : i18n::tr(QStringLiteral("monitors.neverChecked"));
        if (mismatch >= 1)
            text += kDot + i18n::tr(QStringLiteral("monitors.canonicalMismatch"), {{QStringLiteral("count"), mismatch}});
        return text;
    }));
    return new ui::VCol(parts, 16);
}

// An empty list gives a plain sentence in place of a card. The constructor's error handler relies
// on this by passing an empty list.
QWidget *MonitorsScreen::buildChanges(const providers::Maps &changes)
{
    if (changes.isEmpty())
        return (new AppText(Text::tr(QStringLiteral("monitors.noChanges")), TextVariant::body))->setMuted();
    QList<QWidget *> rows;
    // Takes the first 30 in the order received, with no sorting here, so which changes appear
    // depends on the reply's order.
    for (const QJsonObject &change : changes.mid(0, 30))
        rows << changeRow(ChangeEvent(change));
    return sites::rowsCard(std::nullopt, rows, false);
}

} // namespace qm
