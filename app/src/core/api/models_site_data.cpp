/*
 * Gives typed access to the documents behind a site's data pages. Most getters are single reads of
 * m_o, with rows left as JSON objects where no view exists for them. Geo differs: built from an
 * OrderedJson reply, it also stores the order of the engines, because QJsonObject sorts its keys
 * and would lose it. That order is recorded once in the constructor and used later by engines().
 */
#include "core/api/models_site_data.h"
#include "core/api/models.h"
#include "core/api/models_shared.h"
#include <QJsonDocument>

namespace qm {

using namespace models;

QString IssueDetail::hint() const { return js(m_o, QStringLiteral("hint")); }
qint64 IssueDetail::count() const { return ji(m_o, QStringLiteral("count")); }
QList<QJsonObject> IssueDetail::urls() const { return jl(m_o, QStringLiteral("urls")); }
QList<QJsonObject> IssueDetail::ignored() const { return jl(m_o, QStringLiteral("ignored")); }

QString KeywordRow::keyword() const { return js(m_o, QStringLiteral("keyword")); }
// This and the other figures of the row are optional, so that a missing one is not shown as 0.
// They also accept numeric text, so "3.5" gives 3.5.
std::optional<double> KeywordRow::position() const { return jn(m_o, QStringLiteral("position")); }
std::optional<double> KeywordRow::best() const { return jn(m_o, QStringLiteral("best")); }
std::optional<double> KeywordRow::change() const { return jn(m_o, QStringLiteral("change")); }
std::optional<double> KeywordRow::volume() const { return jn(m_o, QStringLiteral("volume")); }
std::optional<double> KeywordRow::kd() const { return jn(m_o, QStringLiteral("kd")); }
bool KeywordRow::aiOverview() const { return jb(m_o, QStringLiteral("aiOverview")); }
bool KeywordRow::aiCited() const { return jb(m_o, QStringLiteral("aiCited")); }

std::optional<double> KeywordsResult::avgPosition() const { return jn(m_o, QStringLiteral("avgPosition")); }
QMap<QString, qint64> KeywordsResult::buckets() const { return jcounts(m_o, QStringLiteral("buckets")); }
QList<KeywordRow> KeywordsResult::keywords() const { return wrapAll<KeywordRow>(jl(m_o, QStringLiteral("keywords"))); }

QJsonObject KeywordHistory::keyword() const { return jmo(m_o, QStringLiteral("keyword")); }
QList<QJsonObject> KeywordHistory::history() const { return jl(m_o, QStringLiteral("history")); }
QList<QJsonObject> KeywordHistory::top() const { return jl(m_o, QStringLiteral("top")); }

// Gives {} both for a missing "gsc" and for an empty one; Local::stats() keeps these cases apart
// by using jm.
QJsonObject Traffic::gsc() const { return jmo(m_o, QStringLiteral("gsc")); }
QJsonObject Traffic::ga4() const { return jmo(m_o, QStringLiteral("ga4")); }
QList<QJsonObject> Traffic::queries() const { return jl(m_o, QStringLiteral("queries")); }

// Writes the reply out as compact text and parses it again, because the getters need a QJsonObject
// in m_o. If the reply is not a JSON object, object() gives {} and the getters fall back to their
// defaults.
Geo::Geo(const OrderedJson &reply) : View(QJsonDocument::fromJson(reply.toCompact()).object())
{
    QStringList order;
    // The pointer is tested before use because find() may come back without a match. A
    // "byProvider" that is not an object adds no names.
    if (const OrderedJson *engines = reply.find(QStringLiteral("byProvider")); engines && engines->isObject())
        for (const OrderedJson::Member &m : engines->members())
            order << m.key;
    // Set even when no names were found, so a view built from a reply always holds a list,
    // possibly empty, and engines() does not fall back to sorted keys.
    m_engineOrder = order;
}

QJsonObject Geo::byProvider() const { return jmo(m_o, QStringLiteral("byProvider")); }

QList<GeoEngine> Geo::engines() const
{
    const QJsonObject all = byProvider();
    QList<GeoEngine> out;
    // Walks the stored order if there is one, else the sorted keys, and looks each name up in the
    // same object. A reply with "byProvider": {"b": {}, "a": 5} gives b and then a, and a has the
    // figures {} because 5 is not an object. A view of the same data as a plain QJsonObject gives
    // a and then b.
    for (const QString &name : m_engineOrder ? *m_engineOrder : all.keys())
        out.append({name, asJson(all.value(name))});
    return out;
}

QList<QJsonObject> Geo::topDomains() const { return jl(m_o, QStringLiteral("topDomains")); }

bool Local::linked() const { return jb(m_o, QStringLiteral("linked")); }
std::optional<QString> Local::location() const { return jsn(m_o, QStringLiteral("location")); }
std::optional<QJsonObject> Local::stats() const { return jm(m_o, QStringLiteral("stats")); }
QList<QJsonObject> Local::reviews() const { return jl(m_o, QStringLiteral("reviews")); }
std::optional<QString> Local::syncedAt() const { return jsn(m_o, QStringLiteral("syncedAt")); }

QString Uptime::url() const { return js(m_o, QStringLiteral("url")); }
std::optional<double> Uptime::uptime() const { return jd(m_o, QStringLiteral("uptime")); }
// None when there is no measurement, which a plain number could not tell from 0 ms.
std::optional<double> Uptime::avgMs() const { return jn(m_o, QStringLiteral("avgMs")); }
std::optional<QString> Uptime::sslExpiresAt() const { return jsn(m_o, QStringLiteral("sslExpiresAt")); }
QList<QJsonObject> Uptime::daily() const { return jl(m_o, QStringLiteral("daily")); }
QList<QJsonObject> Uptime::incidents() const { return jl(m_o, QStringLiteral("incidents")); }

qint64 IndexStatus::canonicalMismatch() const { return ji(m_o, QStringLiteral("canonicalMismatch")); }
std::optional<QString> IndexStatus::lastCheckedAt() const { return jsn(m_o, QStringLiteral("lastCheckedAt")); }
QList<QJsonObject> IndexStatus::dropped() const { return jl(m_o, QStringLiteral("dropped")); }

QString ChangeEvent::kind() const { return js(m_o, QStringLiteral("kind")); }
QString ChangeEvent::url() const { return js(m_o, QStringLiteral("url")); }
QString ChangeEvent::createdAt() const { return shared::createdAt(m_o); }
// None and "" differ here and in after(): none means that the entry carries no such value, "" that
// the value is an empty text.
std::optional<QString> ChangeEvent::before() const { return jsn(m_o, QStringLiteral("before")); }
std::optional<QString> ChangeEvent::after() const { return jsn(m_o, QStringLiteral("after")); }

} // namespace qm
