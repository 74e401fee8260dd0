#pragma once
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// The changes screens send to the organisation's work: tasks, social posts, leads and the
// inbox. Every id goes in as one segment (pathSegment); an empty one sends nothing.
namespace qm::api {

// POST "tasks/{id}/{action}" with the body; POST "tasks/bulk" {"ids", "action"}.
QCoro::Task<QJsonValue> taskAction(const QString &taskId, const QString &action, const QJsonObject &body);
QCoro::Task<QJsonValue> bulkTaskAction(const QStringList &taskIds, const QString &action);
// POST "social/posts/{id}/{action}".
QCoro::Task<QJsonValue> socialPostAction(const QString &postId, const QString &action);
// PATCH "leads/{id}" with the body.
QCoro::Task<QJsonValue> updateLead(const QString &leadId, const QJsonObject &body);
// POST "notifications/read"; POST "notifications/{id}/read".
QCoro::Task<QJsonValue> markAllNotificationsRead();
QCoro::Task<QJsonValue> markNotificationRead(const QString &notificationId);

} // namespace qm::api
