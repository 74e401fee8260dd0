#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>

namespace qm::sites {

// The orders of the site list, in the order the selector offers them.
enum class SiteSort { score, issues, crawl, name };

// A search is under way when the text holds more than blanks.
bool isSearching(const QString &searchText);

// The sites kept by the search (lower-cased name or domain as sent holds the trimmed,
// lower-cased text), in the chosen order. The list itself is not changed.
QList<QJsonObject> filterAndSort(const QList<QJsonObject> &sites, const QString &searchText, SiteSort sort);

// Critical plus serious issues of a site or document ("issueTotals"); warnings do not count.
qint64 urgentIssues(const QJsonObject &site);

} // namespace qm::sites
