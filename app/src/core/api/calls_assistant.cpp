/*
 * Fetches the assistant's configuration and the text of a command by GET, building the query for
 * the latter from the command map.
 */
#include "core/api/calls_assistant.h"
#include "core/api/client.h"
#include "core/api/models.h"
#include <QUrl>

namespace qm::api {

namespace {

QString queryItem(const char *name, const QString &value)
{
    // Percent-encoding keeps a value inside its own item: "a&b" goes out as expand=a%26b, where a
    // bare & would begin another item.
    return QLatin1String(name) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QCoro::Task<QJsonObject> assistantConfig() { return Api::getJson(QStringLiteral("assistant")); }

QCoro::Task<QJsonObject> expandCommand(const QJsonObject &command) { return Api::getJson(expansionPath(command)); }

QString expansionPath(const QJsonObject &command)
{
    const QJsonObject args = models::jmo(command, QStringLiteral("args"));
    return QStringLiteral("assistant?") + queryItem("expand", models::js(command, QStringLiteral("name"))) + QLatin1Char('&')
        + queryItem("site", models::js(args, QStringLiteral("site"))) + QLatin1Char('&')
        + queryItem("language", models::js(args, QStringLiteral("language")));
}

} // namespace qm::api
