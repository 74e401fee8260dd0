#pragma once
#include "core/api/json_rows.h"
#include <QJsonObject>
#include <QList>
#include <QString>
#include <array>
#include <memory>
#include <optional>

namespace qm::sites {

// The orders of the site list, in the order the selector offers them.
enum class SiteSort { score, issues, crawl, name };

// A search is under way when the text holds more than blanks.
bool isSearching(const QString &searchText);

// The site list's search and orders, worked out once per list from each row's key members
// (an order when it is first chosen, the folded names at the first search): a keystroke
// then reads no JSON and folds only the query, and a row is decoded only when shown.
class SiteIndex {
public:
    explicit SiteIndex(api::JsonRows sites);
    // The index of `sites`, shared with the last screen that showed the same list (the
    // cell's cached value when the page is opened again, or a reply that did not change):
    // its folds and orders are not worked out again.
    static std::shared_ptr<const SiteIndex> of(const api::JsonRows &sites);
    const api::JsonRows &sites() const { return m_sites; }
    // Places in sites() of the sites kept by the search, in the chosen order (as
    // filterAndSort below).
    QList<int> filterAndSort(const QString &searchText, SiteSort sort) const;

private:
    const QList<int> &orderOf(SiteSort sort) const;
    void fold() const;

    api::JsonRows m_sites;
    mutable std::optional<QList<QString>> m_names; // folded for the search (text::searchFold)
    mutable QList<QString> m_domains;
    mutable std::array<std::optional<QList<int>>, 4> m_orders;
};

// The sites kept by the search (the folded name, or the domain as sent, holds the trimmed,
// folded text: text::searchFold), in the chosen order. The list itself is not changed.
QList<QJsonObject> filterAndSort(const QList<QJsonObject> &sites, const QString &searchText, SiteSort sort);

// Critical plus serious issues of a site or document ("issueTotals"); warnings do not count.
qint64 urgentIssues(const QJsonObject &site);

} // namespace qm::sites
