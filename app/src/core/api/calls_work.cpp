/*
 * Sends changes to tasks, social posts, leads and notifications by passing a path, and where
 * needed a JSON body, to Api. Ids in a path go through pathSegment, while action words are joined
 * as written and must already be valid there.
 */
#include "core/api/calls_work.h"
#include "core/api/client.h"
#include "core/api/path_segment.h"
#include <QJsonArray>

namespace qm::api {

QCoro::Task<QJsonValue> taskAction(const QString &taskId, const QString &action, const QJsonObject &body)
{
    return Api::post(QStringLiteral("tasks/") + pathSegment(taskId) + QLatin1Char('/') + action, body);
}

QCoro::Task<QJsonValue> bulkTaskAction(const QStringList &taskIds, const QString &action)
{
    QJsonObject body;
    // These ids travel in the body, so they need no pathSegment; an empty list still sends a
    // request, with "ids" as [].
    body.insert(QStringLiteral("ids"), QJsonArray::fromStringList(taskIds));
    body.insert(QStringLiteral("action"), action);
    return Api::post(QStringLiteral("tasks/bulk"), body);
}

QCoro::Task<QJsonValue> socialPostAction(const QString &postId, const QString &action)
{
    return Api::post(QStringLiteral("social/posts/") + pathSegment(postId) + QLatin1Char('/') + action);
}

QCoro::Task<QJsonValue> updateLead(const QString &leadId, const QJsonObject &body)
{
    return Api::patch(QStringLiteral("leads/") + pathSegment(leadId), body);
}

QCoro::Task<QJsonValue> markAllNotificationsRead() { return Api::post(QStringLiteral("notifications/read")); }

QCoro::Task<QJsonValue> markNotificationRead(const QString &notificationId)
{
    return Api::post(QStringLiteral("notifications/") + pathSegment(notificationId) + QStringLiteral("/read"));
}

} // namespace qm::api
