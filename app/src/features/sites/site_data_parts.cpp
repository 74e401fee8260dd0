/*
 * Assembles tiles, tile rows and cards from widgets or builder functions the caller passes in. The
 * two card functions share the helpers for the title and the row margins, so a card built at once
 * and a lazily built one have the same spacing. They differ in when rows come into being: rowsCard
 * receives finished widgets, while lazyRowsCard keeps a function that makes a row from its index.
 */
#include "features/sites/site_data_parts.h"
#include "ui/charts/card_grid.h"
#include "ui/charts/stat_tile.h"
#include "ui/layout/app_divider.h"
#include "ui/layout/lazy_list.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"

namespace qm::sites {

QWidget *statTile(const char *labelKey, ui::Text value, std::optional<Tone> tone, i18n::Params params)
{
    ui::StatTile::Options o{
        .label = ui::Text::tr(QString::fromLatin1(labelKey), std::move(params)), .value = std::move(value), .tone = tone};
    return new ui::StatTile(o);
}

QWidget *tileRow(const QList<QWidget *> &tiles)
{
    // No minimum tile width: always one row of equal cells.
    return new ui::CardGrid(tiles, 0, int(tiles.size()), 8);
}

namespace {

QWidget *cardHead(const ui::Text &title)
{
    auto *head = new ui::AppText(title, ui::TextVariant::label);
    auto *box = new ui::VCol({head}, 0);
    box->setContentsMargins(16, 12, 16, 12);
    return box;
}

QWidget *rowBox(QWidget *row)
{
    auto *box = new ui::VCol({row}, 0);
    box->setContentsMargins(16, 10, 16, 10);
    return box;
}

} // namespace

// Without a title and with lineAboveFirst false, three rows give two dividers; with it true,
// three. An empty list leaves just the title, if there is one.
QWidget *rowsCard(std::optional<ui::Text> title, const QList<QWidget *> &rows, bool lineAboveFirst)
{
    QList<QWidget *> parts;
    if (title)
        parts << cardHead(*title);
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0 || lineAboveFirst)
            parts << new ui::AppDivider(0);
        parts << rowBox(rows[i]);
    }
    auto *card = new ui::GlassCard(new ui::VCol(parts, 0));
    card->setPadded(false)->setHue(Hue::cyan);
    return card;
}

QWidget *lazyRowsCard(const ui::Text &title, int count, std::function<QWidget *(int)> build)
{
    ui::LazyList::Rows rows;
    rows.count = count;
    // The caller's function is moved into this one, which outlives the call, and its rows get the
    // same margins as in rowsCard.
    rows.build = [build = std::move(build)](int i) { return rowBox(build(i)); };
    auto *list = new ui::LazyList({.dividerIndent = 0, .estimatedRowHeight = 44}, std::move(rows));
    auto *card = new ui::GlassCard(new ui::VCol({cardHead(title), new ui::AppDivider(0), list}, 0));
    card->setPadded(false)->setHue(Hue::cyan);
    return card;
}

} // namespace qm::sites
