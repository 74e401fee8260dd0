/*
 * Builds the sites tab from one cached list: a header with the count, a search field, an order
 * selector and a body that holds either a card grid or an empty state. Typing and choosing an
 * order both go through refilter(), which hands new rows to the grid in view where it can and has
 * the body rebuilt otherwise. shownRows() stores the index it used in m_index, and the row numbers
 * it returns are places in that index's list, so the two belong together.
 */
#include "features/sites/sites_screen.h"
#include "core/i18n.h"
#include "core/state/watcher.h"
#include "features/shared/can_write.h"
#include "features/shared/screen_actions.h"
#include "features/shared/session_pills.h"
#include "features/sites/site_card.h"
#include "ui/brand/brand_parts.h"
#include "ui/brand/pills.h"
#include "ui/layout/app_input.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/lazy_grid.h"
#include "ui/layout/segmented.h"
#include "ui/layout/skeleton.h"
#include "ui/layout/slot.h"
#include "ui/layout/tappable.h"
#include "ui/primitives/rows.h"
#include "ui/primitives/tiles.h"
#include "ui/text_controller.h"

namespace qm {

namespace {

using sites::SiteSort;
using ui::Text;

const QString kNewSite = QStringLiteral("/sites/new");

QList<ui::SegmentOption<SiteSort>> sortOptions()
{
    return {{SiteSort::score, Text::tr(QStringLiteral("sites.sortScore")), std::nullopt},
            {SiteSort::issues, Text::tr(QStringLiteral("sites.sortIssues")), std::nullopt},
            {SiteSort::crawl, Text::tr(QStringLiteral("sites.sortCrawl")), std::nullopt},
            {SiteSort::name, Text::tr(QStringLiteral("sites.sortName")), std::nullopt}};
}

// A keystroke shows the new rows on the cards in view rather than on new ones. `shown`:
// places in the index's sites, each decoded when its card is filled.
ui::LazyGrid::Rows siteCardRows(const std::shared_ptr<const sites::SiteIndex> &index, const QList<int> &shown)
{
    // The callbacks below each hold their own copy of the list and of the places, so a grid keeps
    // reading a matching pair after m_index has moved on to another list. With `shown` {4, 0, 2},
    // tile 0 shows site 4 and tile 1 shows site 0.
    const api::JsonRows rows = index->sites();
    return {.count = int(shown.size()),
            .build = [rows, shown](int i) { return new sites::SiteCard(rows.at(shown[i])); },
            .rebind =
                [rows, shown](QWidget *tile, int i) {
                    auto *card = qobject_cast<sites::SiteCard *>(tile);
                    if (card)
                        card->setSite(rows.at(shown[i]));
                    // False tells the grid that this tile was not refilled, because it is not a
                    // site card.
                    return card != nullptr;
                },
            .kind = [rows, shown](int i) { return sites::SiteCard::partsOf(rows.at(shown[i])); }};
}

} // namespace

SitesScreen::SitesScreen(QWidget *parent)
    : ui::AppScreen({.onRefresh = [] { screens::startRefresh(providers::sitesProvider); }, .name = Text::tr(QStringLiteral("tabs.sites"))},
                    {}, parent)
{
    m_search = new ui::TextController(QString(), this);
    auto *watcher = new state::Watcher(this);
    // The callback uses m_header and m_body, which are created further down, so it relies on
    // running only once they exist.
    screens::followCanWrite(*watcher, m_canWrite, [this] {
        rebuildHeader();
        m_body->rebuild(); // the empty state's action follows the right
    });
    m_header = new ui::Slot;

    ui::AppInput::Options input{.hint = Text::tr(QStringLiteral("common.search")), .icon = ui::Icon("search")};
    auto *field = new ui::AppInput(m_search, input);

    m_sorts = new ui::Segmented<SiteSort>(
        sortOptions(), m_sort, [this](SiteSort s) { setSort(s); }, true);
    m_body = new screens::CellBody<providers::Rows>(
        providers::sitesProvider, [this](const providers::Rows &sites) { return buildBody(sites); },
        [] { return new ui::SkeletonList(5, 104); });

    addChild(m_header);
    addChild(field);
    addChild(m_sorts);
    addChild(m_body);

    // Every keystroke filters again; nothing is debounced.
    connect(m_search, &ui::TextController::textChanged, this, [this] { refilter(); });

    watcher->watch(providers::sitesProvider, [this](const state::AsyncValue<providers::Rows> &v) {
        const std::optional<qsizetype> count = v.hasValue() ? std::optional(v.value().size()) : std::nullopt;
        // A reload that leaves the number of sites unchanged keeps the header as it is. The view
        // check covers the first call: while the list is still loading, both counts are empty and
        // thus equal, yet the header has to be built once.
        if (count == m_count && m_header->view())
            return;
        m_count = count;
        rebuildHeader();
    });
}

void SitesScreen::setSort(SiteSort sort)
{
    // The order is stored before refilter(), since shownRows() reads m_sort. The selector is set
    // here as well because setSort() is public and may be called without a tap on it.
    m_sort = sort;
    m_sorts->setValue(sort);
    refilter();
}

QList<int> SitesScreen::shownRows(const providers::Rows &sites)
{
    // Must run before a caller passes m_index to siteCardRows(). While the list stays the same
    // this can return the same index, so a keystroke reuses the names and orders already worked
    // out.
    m_index = sites::SiteIndex::of(sites);
    return m_index->filterAndSort(m_search->text(), m_sort);
}

void SitesScreen::refilter()
{
    // A grid the body has let go waits hidden for its deletion.
    if (m_grid && m_grid->isVisibleTo(this) && m_body->data()) {
        const QList<int> rows = shownRows(*m_body->data());
        // An empty result cannot be shown by the grid, so it falls through to the rebuild, where
        // buildBody() makes the empty state. The way back is the same: with no grid in view, the
        // first search text that matches again also rebuilds.
        if (!rows.isEmpty()) {
            m_grid->setRows(siteCardRows(m_index, rows));
            return;
        }
    }
    m_body->rebuild();
}

void SitesScreen::rebuildHeader()
{
    auto *trailing = new ui::HRow({screens::orgPill()}, 8);
    if (m_canWrite) {
        auto *tile = new ui::HueTile(Hue::lime, 38, ui::Icon("add"), 22);
        trailing->addChild(new ui::Tappable(tile, Text::tr(QStringLiteral("sites.add")), [this] { screens::open(this, kNewSite); }));
    }
    std::optional<Text> subtitle;
    // Without a loaded list there is no subtitle. The number is that of the whole list, not of the
    // sites the search has kept.
    if (m_count)
        subtitle = Text::tr(QStringLiteral("sites.count"), {{QStringLiteral("count"), qlonglong(*m_count)}});
    m_header->set(new ui::Header(Text::tr(QStringLiteral("sites.eyebrow")), Text::tr(QStringLiteral("tabs.sites")), subtitle, trailing));
}

QWidget *SitesScreen::buildBody(const providers::Rows &sites)
{
    const QList<int> rows = shownRows(sites);
    if (!rows.isEmpty()) {
        // Only the cards near the visible part exist, so hundreds of sites stay quick.
        m_grid = new ui::LazyGrid({.minTileWidth = 360, .maxColumns = 3, .gap = 12}, siteCardRows(m_index, rows));
        return m_grid;
    }
    // Cleared so that the next refilter() takes the rebuild path and does not refill a grid that
    // this empty state replaces.
    m_grid = nullptr;
    // Tells a search without hits from an organisation without sites. A search text of blanks
    // counts as no search, so with no sites it still shows the text for an empty list, and writers
    // still get the add button.
    const bool searching = sites::isSearching(m_search->text());
    // Without a label there is no action.
    ui::EmptyState::Options empty{.icon = ui::Icon("public"),
                                  .title = Text::tr(searching ? QStringLiteral("common.noResults") : QStringLiteral("sites.empty")),
                                  .text = searching ? std::nullopt : std::optional(Text::tr(QStringLiteral("sites.emptyText"))),
                                  .actionLabel =
                                      m_canWrite && !searching ? std::optional(Text::tr(QStringLiteral("sites.add"))) : std::nullopt,
                                  .onAction = [this] { screens::open(this, kNewSite); },
                                  .tone = ui::EmptyTone::brand};
    return new ui::EmptyState(empty);
}

} // namespace qm
