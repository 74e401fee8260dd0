#pragma once
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The keys the desktop parts ask for to let a local AI tool reach the service.
namespace qm::api {

// POST "desktop/mcp-key" with the request (device name, scopes): the reply's {"key", "id"}.
QCoro::Task<QJsonObject> issueMcpKey(const QJsonObject &request);
// DELETE "desktop/mcp-key/{id}".
QCoro::Task<QJsonValue> revokeMcpKey(const QString &keyId);

} // namespace qm::api
