/*
 * Builds the path and JSON body of requests about one site and hands them to Api. Apart from
 * adding a site, the paths come from sitePath, which puts the site id through pathSegment but
 * takes the tail as written. A caller that puts a second id into the tail therefore has to pass it
 * through pathSegment itself.
 */
#include "core/api/calls_site.h"
#include "core/api/client.h"
#include "core/api/path_segment.h"
#include <QJsonArray>

namespace qm::api {

QString sitePath(const QString &siteId, const QString &tail)
{
    QString path = QStringLiteral("sites/") + pathSegment(siteId);
    // The slash belongs to the tail: id 42 alone gives sites/42, and with the tail crawl it gives
    // sites/42/crawl.
    if (!tail.isEmpty())
        path += QLatin1Char('/') + tail;
    return path;
}

QString crawlPath(const QString &siteId) { return sitePath(siteId, QStringLiteral("crawl")); }

QCoro::Task<QJsonObject> siteKeywords(const QString &siteId) { return Api::getJson(sitePath(siteId, QStringLiteral("keywords"))); }
QCoro::Task<QJsonObject> backlinks(const QString &siteId) { return Api::getJson(sitePath(siteId, QStringLiteral("backlinks"))); }
QCoro::Task<QList<QJsonObject>> outreach(const QString &siteId) { return Api::getList(sitePath(siteId, QStringLiteral("outreach"))); }
QCoro::Task<QList<QJsonObject>> competitors(const QString &siteId) { return Api::getList(sitePath(siteId, QStringLiteral("competitors"))); }
QCoro::Task<QList<QJsonObject>> competitorGap(const QString &siteId)
{
    // The query can ride in the tail because sitePath does not escape it; escaped, the ? would
    // become part of the path.
    return Api::getList(sitePath(siteId, QStringLiteral("competitors/gap?limit=100")));
}

QCoro::Task<QJsonValue> addSite(const QJsonObject &body) { return Api::post(QStringLiteral("sites"), body); }

QCoro::Task<QJsonValue> requestCrawl(const QString &siteId) { return Api::post(crawlPath(siteId)); }

QCoro::Task<QJsonValue> addKeywords(const QString &siteId, const QStringList &keywords)
{
    const QJsonObject body{{QStringLiteral("keywords"), QJsonArray::fromStringList(keywords)}};
    return Api::post(sitePath(siteId, QStringLiteral("keywords")), body);
}

QCoro::Task<QJsonValue> removeKeyword(const QString &siteId, const QString &keywordId)
{
    // The keyword id needs its own pathSegment, since sitePath would let a slash in it through as
    // a further path level.
    return Api::del(sitePath(siteId, QStringLiteral("keywords/") + pathSegment(keywordId)));
}

QCoro::Task<QJsonValue> requestFix(const QString &siteId, const QString &issueCode)
{
    const QJsonObject body{{QStringLiteral("issueCode"), issueCode}};
    return Api::post(sitePath(siteId, QStringLiteral("fixes")), body);
}

QCoro::Task<QJsonValue> ignoreIssue(const QString &siteId, const QString &issueCode, const QString &reason)
{
    // The list of urls is sent empty, not left out, and the reason is sent even when it is an
    // empty text.
    const QJsonObject body{{QStringLiteral("urls"), QJsonArray()}, {QStringLiteral("reason"), reason}};
    return Api::post(sitePath(siteId, QStringLiteral("issues/") + pathSegment(issueCode) + QStringLiteral("/ignore")), body);
}

QCoro::Task<QJsonValue> setOutreachStatus(const QString &siteId, const QString &outreachId, const QString &status)
{
    const QJsonObject body{{QStringLiteral("status"), status}};
    return Api::patch(sitePath(siteId, QStringLiteral("outreach/") + pathSegment(outreachId)), body);
}

QCoro::Task<QJsonValue> addCompetitor(const QString &siteId, const QString &domain)
{
    const QJsonObject body{{QStringLiteral("domain"), domain}};
    return Api::post(sitePath(siteId, QStringLiteral("competitors")), body);
}

QCoro::Task<QJsonValue> requestContent(const QString &siteId, const QJsonObject &body)
{
    return Api::post(sitePath(siteId, QStringLiteral("content")), body);
}

QCoro::Task<QJsonValue> contentAction(const QString &siteId, const QString &itemId, const QString &action, const QJsonObject &body)
{
    // The action is joined as written, so it must already be a valid path word such as approve.
    return Api::post(sitePath(siteId, QStringLiteral("content/") + pathSegment(itemId) + QLatin1Char('/') + action), body);
}

} // namespace qm::api
