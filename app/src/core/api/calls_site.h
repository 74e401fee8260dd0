#pragma once
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

// The requests about one site that screens send or read beside the cells of providers.h.
// Every id goes in as one segment (pathSegment); an empty one sends nothing.
namespace qm::api {

// "sites/{id}", or "sites/{id}/{tail}" (the tail as written).
QString sitePath(const QString &siteId, const QString &tail = QString());
// "sites/{id}/crawl".
QString crawlPath(const QString &siteId);

// GET "sites/{id}/keywords".
QCoro::Task<QJsonObject> siteKeywords(const QString &siteId);
// GET "sites/{id}/backlinks" and "sites/{id}/outreach".
QCoro::Task<QJsonObject> backlinks(const QString &siteId);
QCoro::Task<QList<QJsonObject>> outreach(const QString &siteId);
// GET "sites/{id}/competitors" and "sites/{id}/competitors/gap?limit=100".
QCoro::Task<QList<QJsonObject>> competitors(const QString &siteId);
QCoro::Task<QList<QJsonObject>> competitorGap(const QString &siteId);

// POST "sites" with {"name", "url", "crawl"}.
QCoro::Task<QJsonValue> addSite(const QJsonObject &body);
// POST "sites/{id}/crawl".
QCoro::Task<QJsonValue> requestCrawl(const QString &siteId);
// POST "sites/{id}/keywords" {"keywords": [...]}; DELETE "sites/{id}/keywords/{keyword}".
QCoro::Task<QJsonValue> addKeywords(const QString &siteId, const QStringList &keywords);
QCoro::Task<QJsonValue> removeKeyword(const QString &siteId, const QString &keywordId);
// POST "sites/{id}/fixes" {"issueCode"}.
QCoro::Task<QJsonValue> requestFix(const QString &siteId, const QString &issueCode);
// POST "sites/{id}/issues/{code}/ignore" {"urls": [], "reason"}.
QCoro::Task<QJsonValue> ignoreIssue(const QString &siteId, const QString &issueCode, const QString &reason);
// PATCH "sites/{id}/outreach/{outreach}" {"status"}.
QCoro::Task<QJsonValue> setOutreachStatus(const QString &siteId, const QString &outreachId, const QString &status);
// POST "sites/{id}/competitors" {"domain"}.
QCoro::Task<QJsonValue> addCompetitor(const QString &siteId, const QString &domain);
// POST "sites/{id}/content" with the request's body.
QCoro::Task<QJsonValue> requestContent(const QString &siteId, const QJsonObject &body);
// POST "sites/{id}/content/{item}/{action}" ("approve", "reject", "publish") with the body.
QCoro::Task<QJsonValue> contentAction(const QString &siteId, const QString &itemId, const QString &action, const QJsonObject &body);

} // namespace qm::api
