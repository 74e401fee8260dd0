/*
 * Binds each shared JSON key to one reader and one result type, for views that pass in their m_o.
 * A change here reaches all callers: severity, for example, serves TopIssue, AttentionItem and
 * IssueGroup.
 */
#include "core/api/models_shared.h"
#include "core/api/models.h"

namespace qm::models::shared {

QString id(const QJsonObject &o) { return js(o, QStringLiteral("id")); }
QString name(const QJsonObject &o) { return js(o, QStringLiteral("name")); }
QString severity(const QJsonObject &o) { return js(o, QStringLiteral("severity")); }
QString status(const QJsonObject &o) { return js(o, QStringLiteral("status")); }
// Optional, unlike id(), which gives "" for a missing key as well as for an empty text.
std::optional<QString> siteId(const QJsonObject &o) { return jsn(o, QStringLiteral("siteId")); }
QString createdAt(const QJsonObject &o) { return js(o, QStringLiteral("createdAt")); }
QString title(const QJsonObject &o) { return js(o, QStringLiteral("title")); }
std::optional<QString> body(const QJsonObject &o) { return jsn(o, QStringLiteral("body")); }
std::optional<QString> href(const QJsonObject &o) { return jsn(o, QStringLiteral("href")); }
QMap<QString, qint64> issueTotals(const QJsonObject &o) { return jcounts(o, QStringLiteral("issueTotals")); }

} // namespace qm::models::shared
