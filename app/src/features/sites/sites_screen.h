#pragma once
#include "core/api/providers.h"
#include "features/shared/cell_body.h"
#include "features/sites/site_rows.h"
#include "ui/layout/app_screen.h"
#include <QPointer>

namespace qm::ui {
class TextController;
template <class T>
class Segmented;
} // namespace qm::ui

namespace qm {

namespace ui {
class LazyGrid;
class Slot;
} // namespace ui

// The sites tab: every site of the organisation as a card, narrowed by a search text and
// ordered one of four ways; writers can add a site. Search text and order stay while the
// list reloads.
class SitesScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit SitesScreen(QWidget *parent = nullptr);

    sites::SiteSort sort() const { return m_sort; }
    void setSort(sites::SiteSort sort);
    ui::TextController *search() const { return m_search; }

private:
    void rebuildHeader();
    QWidget *buildBody(const providers::Rows &sites);
    // The search or the order changed: the grid in view takes the new rows.
    void refilter();
    QList<int> shownRows(const providers::Rows &sites);

    ui::TextController *m_search;
    sites::SiteSort m_sort = sites::SiteSort::score;
    bool m_canWrite = false;
    std::optional<qsizetype> m_count;
    ui::Slot *m_header;
    ui::Segmented<sites::SiteSort> *m_sorts;
    screens::CellBody<providers::Rows> *m_body;
    std::shared_ptr<const sites::SiteIndex> m_index;
    QPointer<ui::LazyGrid> m_grid;
};

} // namespace qm
