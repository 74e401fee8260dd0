#pragma once
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// What the desktop parts ask the service for: the notifications the tray polls, and the
// keys that let a local AI tool reach the service.
namespace qm::api {

// GET "notifications?limit=20": the latest twenty and the unread count.
QCoro::Task<QJsonObject> latestNotifications();

// POST "desktop/mcp-key" with the request (device name, scopes): the reply's {"key", "id"}.
QCoro::Task<QJsonObject> issueMcpKey(const QJsonObject &request);
// DELETE "desktop/mcp-key/{id}".
QCoro::Task<QJsonValue> revokeMcpKey(const QString &keyId);

} // namespace qm::api
