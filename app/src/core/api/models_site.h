#pragma once
#include "core/api/models_view.h"
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// Views of the site list and one site's document.
namespace qm {

class SiteListItem : public models::View {
public:
    using View::View;
    QString id() const;
    QString name() const;
    QString domain() const;
    std::optional<double> healthScore() const;
    std::optional<QString> lastCrawlAt() const;
    // The monitor state as text ("up", "down", …).
    std::optional<QString> uptime() const;
    bool gsc() const;
    bool ga4() const;
    bool gbp() const;
    // Whether a repository is linked (SiteIntegrations::repo names it).
    bool repo() const;
};

class SiteIntegrations : public models::View {
public:
    using View::View;
    bool pixel() const;
    std::optional<QString> pixelLastSeenAt() const;
    bool llmsTxt() const;
    bool indexnow() const;
    std::optional<QString> repo() const;
    std::optional<QString> contentChannel() const;
};

class UptimeSummary : public models::View {
public:
    using View::View;
    std::optional<QString> status() const;
    std::optional<double> uptime30d() const;
};

class IndexSummary : public models::View {
public:
    using View::View;
    // Index state to number of pages.
    QMap<QString, qint64> counts() const;
};

// One audit issue code with its count on the site.
class IssueGroup : public models::View {
public:
    using View::View;
    QString code() const;
    QString title() const;
    QString hint() const;
    QString severity() const;
    qint64 count() const;
};

class SiteDetail : public models::View {
public:
    using View::View;
    qint64 pages() const;
    qint64 trackedKeywords() const;
    qint64 pendingTasks() const;
    QMap<QString, qint64> issueTotals() const;
    // Content state to count.
    QMap<QString, qint64> content() const;
    QList<IssueGroup> issues() const;
    QList<QJsonObject> scoreHistory() const;
    IndexSummary index() const;
    SiteIntegrations integrations() const;
    std::optional<UptimeSummary> uptime() const;
    std::optional<QJsonObject> lastCrawl() const;
    std::optional<qint64> lastCrawlPages() const;
    // Present while a crawl runs.
    std::optional<QJsonObject> runningCrawl() const;
};

} // namespace qm
