/*
 * Shows a site's backlink figures and its outreach list, each in a CellBody over a provider keyed
 * by the site id, so one can fail while the other shows data. State outside the data leads to
 * rebuild(): a width crossing redraws the figures, a change of the write right redraws the
 * outreach rows. A tap on a row's status opens a sheet; pickStatus() passes the choice to
 * setStatus(), which sends it and invalidates the outreach cell. The row itself is not changed
 * locally, so the new status appears with the reloaded data.
 */
#include "features/sites/backlinks_screen.h"
#include "core/api/api_error.h"
#include "core/api/calls_site.h"
#include "core/api/client.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/state/app_container.h"
#include "core/state/watcher.h"
#include "features/shared/can_write.h"
#include "features/shared/cell_body.h"
#include "features/shared/wide_watch.h"
#include "features/sites/data_source_banner.h"
#include "features/sites/site_data_parts.h"
#include "ui/charts/card_grid.h"
#include "ui/feedback/dialogs.h"
#include "ui/feedback/toast.h"
#include "ui/layout/app_divider.h"
#include "ui/layout/app_list_item.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/lazy_list.h"
#include "ui/layout/skeleton.h"
#include "ui/layout/tappable.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include <QPointer>
#include <QVBoxLayout>

namespace qm {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

QCoro::Task<providers::Map> fetchFigures(state::Ref &, QString id) { co_return co_await api::backlinks(id); }
QCoro::Task<providers::Maps> fetchOutreach(state::Ref &, QString id) { co_return co_await api::outreach(id); }

Text numberText(std::optional<double> value)
{
    // The lambda holds the number and not its formatted form, so formatting happens whenever the
    // text is evaluated.
    return Text::of([value] { return format::fmtNumber(value); });
}

// One glass card of list rows with lines between them.
QWidget *rowsCard(const QList<QWidget *> &rows)
{
    QList<QWidget *> parts;
    for (QWidget *row : rows) {
        // A divider goes before each row but the first, so three rows give five parts.
        if (!parts.isEmpty())
            parts << new ui::AppDivider(16);
        parts << row;
    }
    auto *card = new ui::GlassCard(new ui::VCol(parts, 0));
    card->setPadded(false)->setHue(Hue::cyan);
    return card;
}

QWidget *listSection(const char *titleKey, const QList<QWidget *> &rows)
{
    ui::Section::Options o{.title = Text::tr(QString::fromLatin1(titleKey))};
    return new ui::Section(o, {rowsCard(rows)});
}

QWidget *domainRow(const QJsonObject &d)
{
    const qint64 n = models::ji(d, QStringLiteral("n"));
    // A rank of 0 still goes through textOf(); only a missing or null rank becomes the absent
    // mark.
    const QJsonValue rank = d.value(QStringLiteral("rank"));
    ui::AppListItem::Options o{
        .title = models::js(d, QStringLiteral("domain")),
        .subtitle = Text::tr(QStringLiteral("backlinks.links"), {{QStringLiteral("n"), n}}),
        .icon = ui::Icon("public"),
        .hue = Hue::cyan,
        .trailing = new ui::AppBadge(rank.isUndefined() || rank.isNull() ? format::absent : models::textOf(rank), Tone::neutral)};
    return new ui::AppListItem(o);
}

QWidget *anchorRow(const QJsonObject &a)
{
    const QString anchor = models::js(a, QStringLiteral("anchor"));
    // A link without anchor text gets the absent mark, so that its row still has a title.
    ui::AppListItem::Options o{.title = anchor.isEmpty() ? format::absent : anchor,
                               .icon = ui::Icon("format_quote"),
                               .hue = Hue::violet,
                               .trailing = new ui::AppBadge(QString::number(models::ji(a, QStringLiteral("n"))), Tone::neutral)};
    return new ui::AppListItem(o);
}

Hue statusHue(const QString &status)
{
    if (status == QLatin1String("won"))
        return Hue::success;
    if (status == QLatin1String("lost"))
        return Hue::danger;
    if (status == QLatin1String("replied"))
        return Hue::lime;
    if (status == QLatin1String("contacted"))
        return Hue::blue;
    // `idea`, an empty status and one not listed above share this hue.
    return Hue::neutral;
}

Text statusLabel(const QString &status)
{
    // An empty status reads as `idea`, while an unknown one is looked up under its own name.
    return Text::tr(QStringLiteral("backlinks.status.") + (status.isEmpty() ? QStringLiteral("idea") : status));
}

// The sheet's body: one row per status, in their order; the current one is not marked.
QWidget *statusChoices(ui::AppSheet &sheet, const QStringList &statuses)
{
    auto *list = new QWidget;
    auto *col = new QVBoxLayout(list);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The tap handlers outlive this call, so they hold a guarded pointer and do nothing once the
    // sheet is gone.
    QPointer<ui::AppSheet> to(&sheet);
    for (const QString &s : statuses) {
        ui::AppListItem::Options o{.title = statusLabel(s),
                                   .icon = ui::Icon("mail"), // in the status's hue, as the rows show it
                                   .hue = statusHue(s),
                                   .onTap =
                                       [to, s] {
                                           if (to)
                                               to->close(s);
                                       },
                                   .chevron = false};
        col->addWidget(new ui::AppListItem(o));
    }
    return list;
}

} // namespace

// This order is the order of the rows in the status sheet. Each name is both the value sent to the
// service and the end of a label key, and a name added here stays neutral until statusHue() knows
// it.
const QStringList BacklinksScreen::statuses{QStringLiteral("idea"), QStringLiteral("contacted"), QStringLiteral("replied"),
                                            QStringLiteral("won"), QStringLiteral("lost")};

const state::Family<QString, providers::Map>
    BacklinksScreen::backlinksProvider(&fetchFigures, {.autoDispose = true, .name = QStringLiteral("backlinksProvider")});
const state::Family<QString, providers::Maps>
    BacklinksScreen::outreachProvider(&fetchOutreach, {.autoDispose = true, .name = QStringLiteral("outreachProvider")});

// The base class is initialised first, so the refresh lambda copies `id` before m_id takes it by
// move.
BacklinksScreen::BacklinksScreen(QString id, QWidget *parent)
    : ui::AppScreen({.title = Text::tr(QStringLiteral("backlinks.title")),
                     .onRefresh =
                         [id] {
                             providers::appContainer->invalidate(backlinksProvider(id));
                             providers::appContainer->invalidate(outreachProvider(id));
                         }},
                    {}, parent),
      m_id(std::move(id))
{
    auto *watcher = new state::Watcher(this);
    // Sets m_canWrite at once, before outreach rows that read it can be built. The callback waits
    // for a later change, which is why it may name m_outreach before that exists.
    screens::followCanWrite(*watcher, m_canWrite, [this] { m_outreach->rebuild(); });
    // Must exist before the figures are built, because buildFigures() asks it which layout to use.
    m_wide = new screens::WideWatch(this, [this](bool) { m_figures->rebuild(); });
    m_figures = new screens::CellBody<providers::Map>(
        backlinksProvider(m_id), [this](const providers::Map &figures) { return buildFigures(figures); },
        [] { return new ui::SkeletonList(3, 80); }, [this](std::exception_ptr error) { return figuresError(error); });
    addChild(m_figures);

    ui::Section::Options section{.title = Text::tr(QStringLiteral("backlinks.outreach"))};
    // A failure here is a muted line without a button; the page's refresh or the retry in the
    // figures' error view loads the list again.
    m_outreach = new screens::CellBody<providers::Maps>(
        outreachProvider(m_id), [this](const providers::Maps &entries) { return buildOutreach(entries); },
        [] { return new ui::SkeletonList(3, 64); },
        [](std::exception_ptr error) -> QWidget * { return (new AppText(client::errorMessage(error), TextVariant::body))->setMuted(); });
    addChild(new ui::Section(section, {m_outreach}));
    addChild((new AppText(Text::tr(QStringLiteral("backlinks.hint")), TextVariant::caption))->setFaint()->setSize(12));
}

void BacklinksScreen::refresh()
{
    providers::appContainer->invalidate(backlinksProvider(m_id));
    providers::appContainer->invalidate(outreachProvider(m_id));
}

QWidget *BacklinksScreen::figuresError(std::exception_ptr error)
{
    // The retry button reloads both cells, not only the figures that failed.
    ui::EmptyState::Options o{.icon = ui::Icon("cloud_off"),
                              .title = Text::tr(QStringLiteral("errors.generic")),
                              .text = client::errorMessage(error),
                              .actionLabel = Text::tr(QStringLiteral("common.retry")),
                              .onAction = [this] { refresh(); }};
    return new ui::EmptyState(o);
}

QWidget *BacklinksScreen::buildFigures(const providers::Map &figures)
{
    const QJsonObject latest = models::asJson(figures.value(QStringLiteral("latest")));
    const models::Counts counts = models::jcounts(figures, QStringLiteral("counts"));
    // Holds `latest` by reference and so is valid only during this call. The tile texts are
    // evaluated later and therefore capture the numbers by value.
    const auto num = [&latest](const char *key) { return models::jn(latest, QString::fromLatin1(key)); };

    const std::optional<double> added = num("newLinks");
    const std::optional<double> lost = num("lostLinks");
    const auto countedToxic = counts.find(QStringLiteral("toxic"));
    // An entry in `counts` wins even when it is 0; without one the number comes from `latest`, and
    // failing that it is 0.
    const double toxic = countedToxic != counts.end() ? double(*countedToxic) : num("toxic").value_or(0);
    // The danger tone depends on `counts` alone: a 7 found only in `latest` is shown in the
    // neutral tone.
    const bool toxicCounted = countedToxic != counts.end() && *countedToxic > 0;

    QList<QWidget *> parts;
    parts << new DataSourceBanner(models::asJson(figures.value(QStringLiteral("dataSource"))));
    parts << new ui::StatGrid({sites::statTile("backlinks.total", numberText(num("backlinks")), Tone::brand),
                               sites::statTile("backlinks.domains", numberText(num("referringDomains")), Tone::cyan),
                               sites::statTile("backlinks.newLost", Text::of([added, lost] {
                                                   // A missing side counts as 0, so 12 new links and no
                                                   // figure for lost ones give "+12 / −0".
                                                   return QLatin1Char('+') + format::fmtNumber(added.value_or(0))
                                                       + QStringLiteral(" / \u2212") + format::fmtNumber(lost.value_or(0));
                                               }),
                                               Tone::success),
                               sites::statTile("backlinks.toxic", numberText(toxic), toxicCounted ? Tone::danger : Tone::neutral)},
                              12);

    const QList<QJsonObject> domains = models::asList(figures.value(QStringLiteral("topDomains")));
    const QList<QJsonObject> anchors = models::asList(figures.value(QStringLiteral("anchors")));
    // One filled list is enough to show both sections, so the wide layout has two columns whenever
    // it appears.
    if (!domains.isEmpty() || !anchors.isEmpty()) {
        QList<QWidget *> domainRows, anchorRows;
        // mid() takes at most ten entries in the order received, and a shorter list whole.
        for (const QJsonObject &d : domains.mid(0, 10))
            domainRows << domainRow(d);
        for (const QJsonObject &a : anchors.mid(0, 10))
            anchorRows << anchorRow(a);
        QWidget *left = listSection("backlinks.topDomains", domainRows);
        QWidget *right = listSection("backlinks.anchors", anchorRows);
        // Read at build time. A later crossing calls rebuild(), which comes back here with the
        // last figures and without a request.
        if (m_wide->isWide()) {
            auto *row = new ui::HRow({left, right}, 16, ui::CrossAxis::start);
            row->setFill(left)->setFill(right);
            parts << row;
        } else {
            parts << left << right;
        }
    }
    return new ui::VCol(parts, 16);
}

QWidget *BacklinksScreen::buildOutreach(const providers::Maps &entries)
{
    if (entries.isEmpty()) {
        ui::EmptyState::Options o{.icon = ui::Icon("mail"),
                                  .title = Text::tr(QStringLiteral("backlinks.outreachEmpty")),
                                  .text = Text::tr(QStringLiteral("backlinks.outreachEmptyText"))};
        return new ui::EmptyState(o);
    }
    ui::LazyList::Rows rows;
    rows.count = int(entries.size());
    // Rows may be built after this function has returned, so the lambda keeps its own copy of the
    // entries.
    rows.build = [this, entries](int i) { return outreachRow(entries[i]); };
    // The member holds on to the list across builds. CellBody makes the new view before it drops
    // the old one, which lets the list move over.
    auto *card = new ui::GlassCard(ui::LazyList::keep(m_outreachRows, {.dividerIndent = 16, .estimatedRowHeight = 64}, std::move(rows)));
    card->setPadded(false)->setHue(Hue::cyan);
    return card;
}

QWidget *BacklinksScreen::outreachRow(const QJsonObject &entry)
{
    const QString outreachId = models::js(entry, QStringLiteral("id"));
    const QString status = models::js(entry, QStringLiteral("status"));
    QStringList sub;
    // Empty parts are left out, so the separator stands only between two filled ones.
    for (const char *key : {"contactEmail", "notes"})
        if (const QString text = models::js(entry, QString::fromLatin1(key)); !text.isEmpty())
            sub << text;
    const QString domain = models::js(entry, QStringLiteral("domain"));
    QWidget *trailing = nullptr;
    // Only a user who may write gets a status to tap. An entry without an id gets the plain badge
    // too, since a change could not say which entry it is for.
    if (m_canWrite && !outreachId.isEmpty()) {
        auto *anchor =
            new ui::Tappable(new ui::AppBadge(statusLabel(status), Tone::brand), statusLabel(status),
                             [this, outreachId, domain] { async::detach(pickStatus(outreachId, domain), QStringLiteral("backlinks")); });
        anchor->setObjectName(QStringLiteral("outreachStatus"));
        trailing = anchor;
    } else {
        trailing = new ui::AppBadge(statusLabel(status), Tone::neutral);
    }
    ui::AppListItem::Options o{.title = domain,
                               .subtitle = sub.join(QStringLiteral(" · ")),
                               .icon = ui::Icon("mail"),
                               .hue = statusHue(status),
                               .trailing = trailing};
    return new ui::AppListItem(o);
}

// The strings are taken by value because the coroutine goes on after the tap handler that started
// it has returned.
QCoro::Task<> BacklinksScreen::pickStatus(QString outreachId, QString domain)
{
    QPointer<BacklinksScreen> self(this);
    // Built before the co_await: g++ 12 mishandles temporaries inside it.
    const std::function<QWidget *(ui::AppSheet &)> body = [](ui::AppSheet &sheet) { return statusChoices(sheet, statuses); };
    const std::optional<QVariant> picked = co_await feedback::showAppSheet(this, domain, body);
    // No value means that no status was picked, and nothing is sent. The page may also have closed
    // while the sheet was open.
    if (!picked || !self)
        co_return;
    // The choice is not compared with the current status, so picking the same one again sends it
    // too.
    co_await self->setStatus(outreachId, picked->toString());
}

QCoro::Task<> BacklinksScreen::setStatus(QString outreachId, QString status)
{
    // Copied before the wait, since the page may be gone afterwards. The code below uses only this
    // copy, the parameters and static members.
    const QString id = m_id;
    try {
        co_await api::setOutreachStatus(id, outreachId, status);
    } catch (const ApiError &e) {
        // The service's message is shown and the cell is left alone, so the row keeps the status
        // it had. Exceptions of other types go on to the caller.
        Toast::error(e.message);
        co_return;
    }
    // The cell is shared by id, so it reloads even when the page has gone meanwhile.
    providers::appContainer->invalidate(outreachProvider(id));
}

} // namespace qm
