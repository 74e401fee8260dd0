/*
 * Shows one site's competitors and its keyword gap, fed by three per-site providers: the
 * competitor list, the gap and the source of the keyword data. The constructor ties each provider
 * to its own part of the page, and a change of write access or width rebuilds the parts that
 * depend on it. Adding a competitor or an idea runs as a detached coroutine that may finish after
 * the page is gone, so it copies the site id first and reaches the page again only through a
 * QPointer. A new competitor invalidates the list provider, while a sent idea is only remembered
 * in m_ideas.
 */
#include "features/sites/competitors_screen.h"
#include "core/api/api_error.h"
#include "core/api/calls_site.h"
#include "core/api/client.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/i18n.h"
#include "core/links.h"
#include "core/state/app_container.h"
#include "core/state/watcher.h"
#include "features/shared/assistant_link.h"
#include "features/shared/can_write.h"
#include "features/shared/cell_body.h"
#include "features/shared/screen_actions.h"
#include "features/shared/wide_watch.h"
#include "features/sites/data_source_banner.h"
#include "features/sites/gap_row.h"
#include "ui/feedback/toast.h"
#include "ui/layout/app_input.h"
#include "ui/layout/app_list_item.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/lazy_list.h"
#include "ui/layout/skeleton.h"
#include "ui/layout/slot.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include "ui/text_controller.h"
#include <QJsonArray>

namespace qm {

namespace competitors_screen {

namespace {

// The fetchers take the id by value because a coroutine keeps its parameters in its own frame. The
// provider lambdas receive a reference, which could be gone by the time the reply arrives.
QCoro::Task<providers::Maps> fetchCompetitors(state::Ref &, QString id) { co_return co_await api::competitors(id); }
QCoro::Task<providers::Maps> fetchGap(state::Ref &, QString id) { co_return co_await api::competitorGap(id); }
// Asks for the site's whole keyword answer and keeps only its "dataSource" object, which the
// banner above the lists is built from.
QCoro::Task<providers::Map> fetchSource(state::Ref &, QString id)
{
    const QJsonObject keywords = co_await api::siteKeywords(id);
    co_return models::asJson(keywords.value(QStringLiteral("dataSource")));
}

} // namespace

const state::Family<QString, providers::Maps> competitorsProvider([](state::Ref &ref,
                                                                     const QString &id) { return fetchCompetitors(ref, id); },
                                                                  {.autoDispose = true, .name = QStringLiteral("competitorsProvider")});
const state::Family<QString, providers::Maps> gapProvider([](state::Ref &ref, const QString &id) { return fetchGap(ref, id); },
                                                          {.autoDispose = true, .name = QStringLiteral("gapProvider")});
const state::Family<QString, providers::Map> keywordSourceProvider([](state::Ref &ref, const QString &id) { return fetchSource(ref, id); },
                                                                   {.autoDispose = true, .name = QStringLiteral("keywordSourceProvider")});

QString ideaTitle(const QString &keyword)
{
    // An empty keyword goes back unchanged. Otherwise only the first character is touched:
    // "running shoes" becomes "Running shoes", and "buy iPhone" becomes "Buy iPhone".
    if (keyword.isEmpty())
        return keyword;
    return keyword.left(1).toUpper() + keyword.mid(1);
}

} // namespace competitors_screen

namespace {

using namespace competitors_screen;
using ui::AppText;
using ui::Text;
using ui::TextVariant;

// Only the title is capitalised; the keyword itself is sent as it stands, so "running shoes" gives
// the title "Running shoes" and targetKeywords ["running shoes"]. This is no coroutine: it hands
// on the request's task, and idea() awaits it and handles the error.
QCoro::Task<QJsonValue> postIdea(QString id, QString keyword)
{
    const QJsonObject body{{QStringLiteral("title"), ideaTitle(keyword)}, {QStringLiteral("targetKeywords"), QJsonArray{keyword}}};
    return api::requestContent(id, body);
}

QWidget *mutedLine(Text text) { return (new AppText(std::move(text), TextVariant::body))->setMuted(); }

QWidget *competitorRow(const QJsonObject &c)
{
    const QJsonObject stats = models::jmo(c, QStringLiteral("stats"));
    // A figure that is missing or null reads as "0", so the translated line has no gaps.
    const auto number = [](const QJsonObject &o, const char *key) {
        const QJsonValue v = o.value(QString::fromLatin1(key));
        return v.isUndefined() || v.isNull() ? QStringLiteral("0") : models::textOf(v);
    };
    QString shared;
    // The competitor's own "intersections" wins whenever it is present and not null, even when it
    // is 0; the total in "stats" is the fallback. With intersections 12 and total 40 the badge
    // shows 12, with intersections null it shows 40, and with neither it shows 0.
    if (c.contains(QStringLiteral("intersections")) && !c.value(QStringLiteral("intersections")).isNull())
        shared = number(c, "intersections");
    else
        shared = number(stats, "total");
    ui::AppListItem::Options o{
        .title = models::js(c, QStringLiteral("domain")),
        .subtitle = Text::tr(QStringLiteral("competitors.stats"),
                             {{QStringLiteral("gap"), number(stats, "gap")},
                              {QStringLiteral("theyWin"), number(stats, "theyWin")},
                              {QStringLiteral("weWin"), number(stats, "weWin")}}),
        .icon = ui::Icon("sports_kabaddi"),
        .hue = Hue::magenta,
        .trailing = new ui::AppBadge(Text::tr(QStringLiteral("competitors.shared"), {{QStringLiteral("n"), shared}}), Tone::neutral)};
    return new ui::AppListItem(o);
}

} // namespace

// The refresh lambda copies id because it is made for the base class, before m_id exists, and id
// is moved into m_id only afterwards. Refreshing drops all three providers' values for this site,
// so the banner is renewed along with the lists.
CompetitorsScreen::CompetitorsScreen(QString id, QString domain, QWidget *parent)
    : ui::AppScreen({.title = Text::tr(QStringLiteral("competitors.title")),
                     .onRefresh =
                         [id] {
                             providers::appContainer->invalidate(competitorsProvider(id));
                             providers::appContainer->invalidate(gapProvider(id));
                             providers::appContainer->invalidate(keywordSourceProvider(id));
                         }},
                    {}, parent),
      m_id(std::move(id)),
      m_domain(std::move(domain))
{
    m_input = new ui::TextController(QString(), this);
    auto *watcher = new state::Watcher(this);
    screens::followCanWrite(*watcher, m_canWrite, [this] {
        m_list->rebuild();
        m_gap->rebuild();
    });
    // Only the gap is rebuilt on a change of width, since the competitor list does not read it.
    // The watch is created before m_gap because gapCard asks it for the width.
    m_wide = new screens::WideWatch(this, [this](bool) { m_gap->rebuild(); });
    const auto errorLine = [](std::exception_ptr error) { return mutedLine(client::errorMessage(error)); };
    // The banner starts from an empty object and sits in a slot, so it can be replaced later
    // without moving the sections below it.
    m_banner = new ui::Slot(new DataSourceBanner(QJsonObject()));
    m_list = new screens::CellBody<providers::Maps>(
        competitorsProvider(m_id), [this](const providers::Maps &competitors) { return buildList(competitors); },
        [] { return new ui::SkeletonList(3, 64); }, errorLine);
    m_gap = new screens::CellBody<providers::Maps>(
        gapProvider(m_id), [this](const providers::Maps &gap) { return buildGap(gap); }, [] { return new ui::SkeletonList(5, 52); },
        errorLine);

    ui::Section::Options list{.title = Text::tr(QStringLiteral("competitors.list"))};
    ui::Section::Options gap{.title = Text::tr(QStringLiteral("competitors.gap"))};
    auto *lead = (new AppText(Text::tr(QStringLiteral("competitors.gapLead")), TextVariant::body))->setMuted()->setSize(13);

    addChild(m_banner);
    addChild(new ui::Section(list, {m_list}));
    addChild(new ui::Section(gap, {lead, m_gap}));

    watcher->watch(keywordSourceProvider(m_id), [this](const state::AsyncValue<providers::Map> &v) {
        // While the source is loading or has failed without a value, the banner is built from an
        // empty object, as at the start.
        m_banner->set(new DataSourceBanner(v.hasValue() ? v.value() : QJsonObject()));
    });
}

QWidget *CompetitorsScreen::buildList(const providers::Maps &competitors)
{
    QList<QWidget *> parts;
    if (competitors.isEmpty()) {
        parts << mutedLine(Text::tr(QStringLiteral("competitors.empty")));
    } else {
        ui::LazyList::Rows rows;
        rows.count = int(competitors.size());
        // The rows are built on demand, after this method has returned, so the closure holds its
        // own copy of the competitors instead of the reference.
        rows.build = [competitors](int i) { return competitorRow(competitors[i]); };
        auto *card = new ui::GlassCard(ui::LazyList::keep(m_rows, {.dividerIndent = 16, .estimatedRowHeight = 64}, std::move(rows)));
        card->setPadded(false)->setHue(Hue::cyan);
        parts << card;
    }
    // Write access is read while building, which is why the constructor rebuilds this part when it
    // changes.
    if (m_canWrite) {
        ui::AppInput::Options o{.hint = Text::tr(QStringLiteral("competitors.addPlaceholder")),
                                .icon = ui::Icon("add_link"),
                                .onSubmitted = [this] { async::detach(addCompetitor(), QStringLiteral("sites")); }};
        // The text lives in m_input, which belongs to the page, so a rebuild makes a new field
        // without losing what was typed. Enter and the button both lead to addCompetitor(), which
        // reads that same controller.
        auto *field = new ui::AppInput(m_input, o);
        auto *add = new ui::AppButton(Text::tr(QStringLiteral("common.add")), ui::ButtonVariant::accent, ui::ButtonSize::md,
                                      [this] { async::detach(addCompetitor(), QStringLiteral("sites")); });
        add->setIcon(ui::Icon("add"));
        auto *row = new ui::HRow({field, add}, 8, ui::CrossAxis::center);
        row->setFill(field);
        parts << row;
    }
    return new ui::VCol(parts, 12);
}

QWidget *CompetitorsScreen::buildGap(const providers::Maps &gap)
{
    if (gap.isEmpty()) {
        ui::EmptyState::Options empty{.icon = ui::Icon("search"),
                                      .title = Text::tr(QStringLiteral("competitors.gapEmpty")),
                                      .text = Text::tr(QStringLiteral("competitors.gapEmptyText")),
                                      .tone = ui::EmptyTone::brand};
        return new ui::EmptyState(empty);
    }
    return gapCard(gap);
}

QWidget *CompetitorsScreen::gapCard(const providers::Maps &gap)
{
    // Read once for the whole card, so the header and the rows agree on the layout. The header row
    // exists only in the wide one.
    const bool wide = m_wide->isWide();
    QList<QWidget *> rows;
    if (wide)
        rows << sites::gapHeader();
    for (const QJsonObject &g : gap) {
        sites::GapRowInput in;
        in.gap = g;
        in.wide = wide;
        in.canWrite = m_canWrite;
        // A row counts as done when its idea was sent from this page instance. The set is matched
        // by the exact keyword and is gone when the page closes.
        in.done = m_ideas.contains(models::js(g, QStringLiteral("keyword")));
        in.onIdea = [this](const QString &k) { async::detach(idea(k), QStringLiteral("sites")); };
        in.onWrite = [this](const QString &k) { write(k); };
        rows << sites::gapRow(in);
    }
    auto *card = new ui::GlassCard(new ui::VCol(rows, 0));
    card->setPadded(false)->setHue(Hue::cyan);
    return card;
}

QCoro::Task<> CompetitorsScreen::addCompetitor()
{
    QPointer self(this);
    // Surrounding spaces are dropped, so " example.com " is sent as "example.com". A field with
    // nothing but spaces ends here without a message or a request.
    const QString domain = m_input->text().trimmed();
    if (domain.isEmpty())
        co_return;
    // Copied before the co_await, because m_id must not be read afterwards if the page has been
    // deleted meanwhile.
    const QString id = m_id;
    try {
        co_await api::addCompetitor(id, domain);
    } catch (const ApiError &e) {
        Toast::error(e.message);
        co_return;
    }
    // Cleared only after success: when the request fails, the typed domain stays in the field to
    // be corrected and sent again.
    if (self)
        self->m_input->clear();
    // Needs no page: the id is a local copy and the container is global, so the list is marked
    // stale even if the user has left.
    providers::appContainer->invalidate(competitorsProvider(id));
    Toast::success(i18n::tr(QStringLiteral("competitors.added"), {{QStringLiteral("domain"), domain}}));
}

QCoro::Task<> CompetitorsScreen::idea(QString keyword)
{
    QPointer self(this);
    const QString id = m_id;
    try {
        co_await postIdea(id, keyword);
    } catch (const ApiError &e) {
        Toast::error(e.message);
        co_return;
    }
    // The keyword is stored before the rebuild, because gapCard reads m_ideas to mark the row as
    // done. A keyword sent twice is held once.
    if (self) {
        self->m_ideas.insert(keyword);
        self->m_gap->rebuild();
    }
    Toast::success(i18n::tr(QStringLiteral("competitors.ideaAdded")));
}

// The prompt names the site by m_domain, not by its id, and is handed to the assistant before the
// page changes.
void CompetitorsScreen::write(const QString &keyword)
{
    // The request runs on whichever engine the organisation's chat has chosen.
    assistant_link::send(
        i18n::tr(QStringLiteral("competitors.writePrompt"), {{QStringLiteral("domain"), m_domain}, {QStringLiteral("keyword"), keyword}}));
    screens::go(QStringLiteral("/assistant"));
}

} // namespace qm
