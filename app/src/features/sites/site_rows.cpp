#include "features/sites/site_rows.h"
#include "core/api/models.h"
#include <algorithm>

namespace qm::sites {

namespace {

double scoreOrLow(const QJsonObject &site) { return SiteListItem(site).healthScore().value_or(-1); }

QString crawlText(const QJsonObject &site) { return SiteListItem(site).lastCrawlAt().value_or(QString()); }

} // namespace

bool isSearching(const QString &searchText) { return !searchText.trimmed().isEmpty(); }

qint64 urgentIssues(const QJsonObject &site)
{
    const auto totals = models::jcounts(site, QStringLiteral("issueTotals"));
    return totals.value(QStringLiteral("critical")) + totals.value(QStringLiteral("serious"));
}

QList<QJsonObject> filterAndSort(const QList<QJsonObject> &sites, const QString &searchText, SiteSort sort)
{
    const QString query = searchText.trimmed().toLower();
    QList<QJsonObject> rows;
    rows.reserve(sites.size());
    for (const QJsonObject &site : sites) {
        const SiteListItem item(site);
        // The domain is matched as the service sends it, not lower-cased.
        if (query.isEmpty() || item.name().toLower().contains(query) || item.domain().contains(query))
            rows.append(site);
    }
    switch (sort) {
    case SiteSort::score:
        std::stable_sort(rows.begin(), rows.end(),
                         [](const QJsonObject &a, const QJsonObject &b) { return scoreOrLow(a) < scoreOrLow(b); });
        break;
    case SiteSort::issues:
        std::stable_sort(rows.begin(), rows.end(),
                         [](const QJsonObject &a, const QJsonObject &b) { return urgentIssues(a) > urgentIssues(b); });
        break;
    case SiteSort::crawl:
        // ISO-8601 texts compare as plain text, newest first; never crawled ("") last.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const QJsonObject &a, const QJsonObject &b) { return crawlText(a) > crawlText(b); });
        break;
    case SiteSort::name:
        std::stable_sort(rows.begin(), rows.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return SiteListItem(a).name().toLower() < SiteListItem(b).name().toLower();
        });
        break;
    }
    return rows;
}

} // namespace qm::sites
