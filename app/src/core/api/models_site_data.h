#pragma once
#include "core/api/models_view.h"
#include "core/ordered_json.h"
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// Views of a site's data pages: issue detail, keywords, traffic, geo, local, uptime,
// index status and the change log.
namespace qm {

class IssueDetail : public models::View {
public:
    using View::View;
    QString hint() const;
    qint64 count() const;
    QList<QJsonObject> urls() const;
    QList<QJsonObject> ignored() const;
};

class KeywordRow : public models::View {
public:
    using View::View;
    QString keyword() const;
    std::optional<double> position() const;
    std::optional<double> best() const;
    std::optional<double> change() const;
    std::optional<double> volume() const;
    // Keyword difficulty.
    std::optional<double> kd() const;
    bool aiOverview() const;
    bool aiCited() const;
};

class KeywordsResult : public models::View {
public:
    using View::View;
    std::optional<double> avgPosition() const;
    // Position bucket to count.
    QMap<QString, qint64> buckets() const;
    QList<KeywordRow> keywords() const;
};

class KeywordHistory : public models::View {
public:
    using View::View;
    QJsonObject keyword() const;
    QList<QJsonObject> history() const;
    QList<QJsonObject> top() const;
};

class Traffic : public models::View {
public:
    using View::View;
    QJsonObject gsc() const;
    QJsonObject ga4() const;
    QList<QJsonObject> queries() const;
};

struct GeoEngine {
    QString name;        // as the service sends it
    QJsonObject figures; // {} when the value is not a map
};

class Geo : public models::View {
public:
    using View::View;
    // A reply read with its member order kept: engines() follows the reply.
    explicit Geo(const OrderedJson &reply);
    QJsonObject byProvider() const;
    // The engines of byProvider in the reply's order (by name for a view of a plain map,
    // whose keys are sorted).
    QList<GeoEngine> engines() const;
    QList<QJsonObject> topDomains() const;

private:
    std::optional<QStringList> m_engineOrder;
};

class Local : public models::View {
public:
    using View::View;
    bool linked() const;
    std::optional<QString> location() const;
    std::optional<QJsonObject> stats() const;
    QList<QJsonObject> reviews() const;
    std::optional<QString> syncedAt() const;
};

class Uptime : public models::View {
public:
    using View::View;
    QString url() const;
    std::optional<double> uptime() const;
    std::optional<double> avgMs() const;
    std::optional<QString> sslExpiresAt() const;
    QList<QJsonObject> daily() const;
    QList<QJsonObject> incidents() const;
};

class IndexStatus : public models::View {
public:
    using View::View;
    qint64 canonicalMismatch() const;
    std::optional<QString> lastCheckedAt() const;
    QList<QJsonObject> dropped() const;
};

// One entry of a site's change log.
class ChangeEvent : public models::View {
public:
    using View::View;
    QString kind() const;
    QString url() const;
    QString createdAt() const;
    std::optional<QString> before() const;
    std::optional<QString> after() const;
};

} // namespace qm
