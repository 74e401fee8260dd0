#include "features/sites/site_data_parts.h"
#include "ui/charts/card_grid.h"
#include "ui/layout/app_divider.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"

namespace qm::sites {

QWidget *tileRow(const QList<QWidget *> &tiles)
{
    // No minimum tile width: always one row of equal cells.
    return new ui::CardGrid(tiles, 0, int(tiles.size()), 8);
}

QWidget *rowsCard(std::optional<ui::Text> title, const QList<QWidget *> &rows, bool lineAboveFirst)
{
    QList<QWidget *> parts;
    if (title) {
        auto *head = new ui::AppText(*title, ui::TextVariant::label);
        auto *box = new ui::VCol({head}, 0);
        box->setContentsMargins(16, 12, 16, 12);
        parts << box;
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0 || lineAboveFirst)
            parts << new ui::AppDivider(0);
        auto *box = new ui::VCol({rows[i]}, 0);
        box->setContentsMargins(16, 10, 16, 10);
        parts << box;
    }
    auto *card = new ui::GlassCard(new ui::VCol(parts, 0));
    card->setPadded(false)->setHue(Hue::cyan);
    return card;
}

QWidget *mutedCaption(ui::Text text) { return (new ui::AppText(std::move(text), ui::TextVariant::caption))->setMuted(); }

} // namespace qm::sites
