#pragma once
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

// The site list's search and orders, worked out once per list: a keystroke then reads no
// JSON and folds only the query.
class SiteIndex {
public:
    explicit SiteIndex(QList<QJsonObject> sites);
    // The index of `sites`, shared with the last screen that showed the same list (the
    // cell's cached value when the page is opened again, or a reply that did not change):
    // its folds and orders are not worked out again.
    static std::shared_ptr<const SiteIndex> of(const QList<QJsonObject> &sites);
    const QList<QJsonObject> &sites() const { return m_sites; }
    // As filterAndSort below.
    QList<QJsonObject> filterAndSort(const QString &searchText, SiteSort sort) const;

private:
    const QList<int> &orderOf(SiteSort sort) const;

    QList<QJsonObject> m_sites;
    QList<QString> m_names; // folded for the search (text::searchFold)
    QList<QString> m_domains;
    mutable std::array<std::optional<QList<int>>, 4> m_orders;
    mutable std::array<std::optional<QList<QJsonObject>>, 4> m_sorted; // every site, in each order
};

// The sites kept by the search (the folded name, or the domain as sent, holds the trimmed,
// folded text: text::searchFold), in the chosen order. The list itself is not changed.
QList<QJsonObject> filterAndSort(const QList<QJsonObject> &sites, const QString &searchText, SiteSort sort);

// Critical plus serious issues of a site or document ("issueTotals"); warnings do not count.
qint64 urgentIssues(const QJsonObject &site);

} // namespace qm::sites
