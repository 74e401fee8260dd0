/*
 * Gives typed access to rows of the site list and to one site's full document. SiteDetail is the
 * root of the latter and hands out its nested parts as views of their own or as plain JSON
 * objects. Parts read with jmo always yield a view, possibly of {}, while parts read with jm are
 * none when missing. Some keys occur in both documents with different kinds of value, so a getter
 * of one view does not fit the other.
 */
#include "core/api/models_site.h"
#include "core/api/models.h"
#include "core/api/models_shared.h"

namespace qm {

using namespace models;

QString SiteListItem::id() const { return shared::id(m_o); }
QString SiteListItem::name() const { return shared::name(m_o); }
QString SiteListItem::domain() const { return js(m_o, QStringLiteral("domain")); }
// A missing score is none and not 0, which would pass for a real score. Numeric text is accepted
// too: "87.5" gives 87.5.
std::optional<double> SiteListItem::healthScore() const { return jn(m_o, QStringLiteral("healthScore")); }
std::optional<QString> SiteListItem::lastCrawlAt() const { return jsn(m_o, QStringLiteral("lastCrawlAt")); }
// A plain text here, whereas SiteDetail::uptime() expects an object under the same key.
std::optional<QString> SiteListItem::uptime() const { return jsn(m_o, QStringLiteral("uptime")); }
bool SiteListItem::gsc() const { return jb(m_o, QStringLiteral("gsc")); }
bool SiteListItem::ga4() const { return jb(m_o, QStringLiteral("ga4")); }
bool SiteListItem::gbp() const { return jb(m_o, QStringLiteral("gbp")); }
// A flag here, while SiteIntegrations::repo() reads the same key as text, so the two readers
// cannot be exchanged.
bool SiteListItem::repo() const { return jb(m_o, QStringLiteral("repo")); }

bool SiteIntegrations::pixel() const { return jb(m_o, QStringLiteral("pixel")); }
std::optional<QString> SiteIntegrations::pixelLastSeenAt() const { return jsn(m_o, QStringLiteral("pixelLastSeenAt")); }
bool SiteIntegrations::llmsTxt() const { return jb(m_o, QStringLiteral("llmsTxt")); }
bool SiteIntegrations::indexnow() const { return jb(m_o, QStringLiteral("indexnow")); }
std::optional<QString> SiteIntegrations::repo() const { return jsn(m_o, QStringLiteral("repo")); }
std::optional<QString> SiteIntegrations::contentChannel() const { return jsn(m_o, QStringLiteral("contentChannel")); }

std::optional<QString> UptimeSummary::status() const { return jsn(m_o, QStringLiteral("status")); }
std::optional<double> UptimeSummary::uptime30d() const { return jd(m_o, QStringLiteral("uptime30d")); }

QMap<QString, qint64> IndexSummary::counts() const { return jcounts(m_o, QStringLiteral("counts")); }

QString IssueGroup::code() const { return js(m_o, QStringLiteral("code")); }
QString IssueGroup::title() const { return shared::title(m_o); }
QString IssueGroup::hint() const { return js(m_o, QStringLiteral("hint")); }
QString IssueGroup::severity() const { return shared::severity(m_o); }
qint64 IssueGroup::count() const { return ji(m_o, QStringLiteral("count")); }

qint64 SiteDetail::pages() const { return ji(m_o, QStringLiteral("pages")); }
qint64 SiteDetail::trackedKeywords() const { return ji(m_o, QStringLiteral("trackedKeywords")); }
qint64 SiteDetail::pendingTasks() const { return ji(m_o, QStringLiteral("pendingTasks")); }
QMap<QString, qint64> SiteDetail::issueTotals() const { return shared::issueTotals(m_o); }
QMap<QString, qint64> SiteDetail::content() const { return jcounts(m_o, QStringLiteral("content")); }
QList<IssueGroup> SiteDetail::issues() const { return wrapAll<IssueGroup>(jl(m_o, QStringLiteral("issues"))); }
QList<QJsonObject> SiteDetail::scoreHistory() const { return jl(m_o, QStringLiteral("scoreHistory")); }
// A missing "index" gives a view of {}, whose counts() is empty; callers get no sign that it was
// absent.
IndexSummary SiteDetail::index() const { return IndexSummary(jmo(m_o, QStringLiteral("index"))); }
SiteIntegrations SiteDetail::integrations() const { return SiteIntegrations(jmo(m_o, QStringLiteral("integrations"))); }
std::optional<UptimeSummary> SiteDetail::uptime() const
{
    // Keeps absence visible: without an "uptime" object the result is none, while {} gives a
    // summary whose own getters are none.
    const auto o = jm(m_o, QStringLiteral("uptime"));
    if (!o)
        return std::nullopt;
    return UptimeSummary(*o);
}
std::optional<QJsonObject> SiteDetail::lastCrawl() const { return jm(m_o, QStringLiteral("lastCrawl")); }
std::optional<qint64> SiteDetail::lastCrawlPages() const
{
    // Separates two kinds of absence. Without a "lastCrawl" object the result is none; with one
    // that lacks "pages" it is 0, because ji supplies a default. A "pages" value of 12.9 is
    // truncated to 12.
    const auto crawl = lastCrawl();
    if (!crawl)
        return std::nullopt;
    return ji(*crawl, QStringLiteral("pages"));
}
// The presence of the object is the signal, so even {} counts as a running crawl.
std::optional<QJsonObject> SiteDetail::runningCrawl() const { return jm(m_o, QStringLiteral("runningCrawl")); }

} // namespace qm
