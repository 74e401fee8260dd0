#include "features/sites/site_rows.h"
#include "core/api/models.h"
#include "core/text_fold.h"
#include "features/shared/row_order.h"
#include <QStringMatcher>
#include <functional>
#include <type_traits>

namespace qm::sites {

namespace {

const QLatin1String kName("name"), kDomain("domain"), kScore("healthScore"), kCrawl("lastCrawlAt"), kTotals("issueTotals");

qint64 urgentOf(const models::Counts &totals) { return totals.value(QStringLiteral("critical")) + totals.value(QStringLiteral("serious")); }

// The sites' order by one key, each site's key read once.
template <class KeyOf, class Less>
QList<int> siteOrderBy(const api::JsonRows &sites, KeyOf keyOf, Less less)
{
    QList<std::decay_t<decltype(keyOf(0))>> keys;
    keys.reserve(sites.size());
    for (int i = 0; i < sites.size(); ++i)
        keys << keyOf(i);
    return screens::stableOrder(keys, less);
}

} // namespace

bool isSearching(const QString &searchText) { return !searchText.trimmed().isEmpty(); }

qint64 urgentIssues(const QJsonObject &site) { return urgentOf(models::jcounts(site, kTotals)); }

SiteIndex::SiteIndex(api::JsonRows sites) : m_sites(std::move(sites)) {}

std::shared_ptr<const SiteIndex> SiteIndex::of(const api::JsonRows &sites)
{
    // The same reply compares without decoding.
    static std::shared_ptr<const SiteIndex> last;
    if (!last || last->sites() != sites)
        last = std::make_shared<const SiteIndex>(sites);
    return last;
}

void SiteIndex::fold() const
{
    if (m_names)
        return;
    m_names.emplace();
    m_names->reserve(m_sites.size());
    m_domains.reserve(m_sites.size());
    for (int i = 0; i < m_sites.size(); ++i) {
        m_names->append(text::searchFold(m_sites.firstText(i, {kName})));
        m_domains << m_sites.firstText(i, {kDomain});
    }
}

const QList<int> &SiteIndex::orderOf(SiteSort sort) const
{
    std::optional<QList<int>> &order = m_orders[size_t(sort)];
    if (order)
        return *order;
    const api::JsonRows &s = m_sites;
    switch (sort) {
    case SiteSort::score:
        order = siteOrderBy(
            s, [&s](int i) { return s.number(i, kScore).value_or(-1); }, std::less<>());
        break;
    case SiteSort::issues:
        order = siteOrderBy(
            s, [&s](int i) { return urgentOf(models::countsOf(s.member(i, kTotals))); }, std::greater<>());
        break;
    // ISO-8601 texts compare as plain text, newest first; never crawled ("") last.
    case SiteSort::crawl:
        order = siteOrderBy(
            s, [&s](int i) { return s.firstText(i, {kCrawl}); }, std::greater<>());
        break;
    // Plain lower case, compared code unit by code unit.
    case SiteSort::name:
        order = siteOrderBy(
            s, [&s](int i) { return s.firstText(i, {kName}).toLower(); }, std::less<>());
        break;
    }
    return *order;
}

QList<int> SiteIndex::filterAndSort(const QString &searchText, SiteSort sort) const
{
    const QString query = text::searchFold(searchText.trimmed());
    // Kept in the order's sequence: a stable sort of the kept rows gives the same.
    if (query.isEmpty())
        return orderOf(sort);
    fold();
    QList<int> rows;
    // One matcher for all rows: its skip table is made once, not per text.
    const QStringMatcher matcher(query);
    for (int i : orderOf(sort)) {
        // The domain is matched as the service sends it, not folded.
        if (matcher.indexIn((*m_names)[i]) >= 0 || matcher.indexIn(m_domains[i]) >= 0)
            rows.append(i);
    }
    return rows;
}

QList<QJsonObject> filterAndSort(const QList<QJsonObject> &sites, const QString &searchText, SiteSort sort)
{
    QList<QJsonObject> out;
    for (int i : SiteIndex(api::JsonRows::of(sites)).filterAndSort(searchText, sort))
        out << sites[i];
    return out;
}

} // namespace qm::sites
