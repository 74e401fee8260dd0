#include "features/sites/site_rows.h"
#include "core/api/models.h"
#include "core/text_fold.h"
#include "features/shared/row_order.h"
#include <QStringMatcher>
#include <functional>
#include <type_traits>

namespace qm::sites {

namespace {

double scoreOrLow(const QJsonObject &site) { return SiteListItem(site).healthScore().value_or(-1); }

QString crawlText(const QJsonObject &site) { return SiteListItem(site).lastCrawlAt().value_or(QString()); }

// The name order's key: plain lower case, compared code unit by code unit.
QString lowerName(const QJsonObject &site) { return SiteListItem(site).name().toLower(); }

// The sites' order by one key, each site's key read once.
template <class KeyOf, class Less>
QList<int> siteOrderBy(const QList<QJsonObject> &sites, KeyOf keyOf, Less less)
{
    QList<std::decay_t<decltype(keyOf(QJsonObject()))>> keys;
    keys.reserve(sites.size());
    for (const QJsonObject &site : sites)
        keys << keyOf(site);
    return screens::stableOrder(keys, less);
}

} // namespace

bool isSearching(const QString &searchText) { return !searchText.trimmed().isEmpty(); }

qint64 urgentIssues(const QJsonObject &site)
{
    const auto totals = models::jcounts(site, QStringLiteral("issueTotals"));
    return totals.value(QStringLiteral("critical")) + totals.value(QStringLiteral("serious"));
}

SiteIndex::SiteIndex(QList<QJsonObject> sites) : m_sites(std::move(sites))
{
    m_names.reserve(m_sites.size());
    m_domains.reserve(m_sites.size());
    for (const QJsonObject &site : std::as_const(m_sites)) {
        const SiteListItem item(site);
        m_names << text::searchFold(item.name());
        m_domains << item.domain();
    }
}

std::shared_ptr<const SiteIndex> SiteIndex::of(const QList<QJsonObject> &sites)
{
    // The same shared list, or the same shared objects, compare at once.
    static std::shared_ptr<const SiteIndex> last;
    if (!last || last->sites() != sites)
        last = std::make_shared<const SiteIndex>(sites);
    return last;
}

const QList<int> &SiteIndex::orderOf(SiteSort sort) const
{
    std::optional<QList<int>> &order = m_orders[size_t(sort)];
    if (order)
        return *order;
    switch (sort) {
    case SiteSort::score: order = siteOrderBy(m_sites, scoreOrLow, std::less<>()); break;
    case SiteSort::issues: order = siteOrderBy(m_sites, urgentIssues, std::greater<>()); break;
    // ISO-8601 texts compare as plain text, newest first; never crawled ("") last.
    case SiteSort::crawl: order = siteOrderBy(m_sites, crawlText, std::greater<>()); break;
    case SiteSort::name: order = siteOrderBy(m_sites, lowerName, std::less<>()); break;
    }
    return *order;
}

QList<QJsonObject> SiteIndex::filterAndSort(const QString &searchText, SiteSort sort) const
{
    const QString query = text::searchFold(searchText.trimmed());
    // Kept in the order's sequence: a stable sort of the kept rows gives the same.
    if (query.isEmpty()) {
        std::optional<QList<QJsonObject>> &all = m_sorted[size_t(sort)];
        if (!all) {
            all.emplace();
            all->reserve(m_sites.size());
            for (int i : orderOf(sort))
                all->append(m_sites[i]);
        }
        return *all;
    }
    QList<QJsonObject> rows;
    // One matcher for all rows: its skip table is made once, not per text.
    const QStringMatcher matcher(query);
    for (int i : orderOf(sort)) {
        // The domain is matched as the service sends it, not folded.
        if (matcher.indexIn(m_names[i]) >= 0 || matcher.indexIn(m_domains[i]) >= 0)
            rows.append(m_sites[i]);
    }
    return rows;
}

QList<QJsonObject> filterAndSort(const QList<QJsonObject> &sites, const QString &searchText, SiteSort sort)
{
    return SiteIndex(sites).filterAndSort(searchText, sort);
}

} // namespace qm::sites
