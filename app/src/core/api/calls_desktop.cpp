/*
 * Turns the desktop's notification and key requests into calls on Api, with the key id put through
 * pathSegment before it joins the path.
 */
#include "core/api/calls_desktop.h"
#include "core/api/client.h"
#include "core/api/path_segment.h"

namespace qm::api {

QCoro::Task<QJsonObject> latestNotifications() { return Api::getJson(QStringLiteral("notifications?limit=20")); }

QCoro::Task<QJsonObject> issueMcpKey(const QJsonObject &request) { return Api::getJsonPost(QStringLiteral("desktop/mcp-key"), request); }

QCoro::Task<QJsonValue> revokeMcpKey(const QString &keyId) { return Api::del(QStringLiteral("desktop/mcp-key/") + pathSegment(keyId)); }

} // namespace qm::api
