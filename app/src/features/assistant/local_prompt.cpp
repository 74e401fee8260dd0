#include "features/assistant/local_prompt.h"
#include "core/api/models.h"
#include <QStringList>
#include <QUrl>

namespace qm::local_prompt {

namespace {

QString param(const char *name, const QString &value)
{
    return QLatin1String(name) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QString expansionPath(const QJsonObject &command)
{
    const QJsonObject args = models::jmo(command, QStringLiteral("args"));
    return QStringLiteral("assistant?") + param("expand", models::js(command, QStringLiteral("name")))
        + QLatin1Char('&') + param("site", models::js(args, QStringLiteral("site"))) + QLatin1Char('&')
        + param("language", models::js(args, QStringLiteral("language")));
}

QString frame(const QList<AsMsg> &history, const QString &expansion)
{
    QList<AsMsg> earlier;
    for (const AsMsg &m : history)
        if (!m.error)
            earlier << m;
    QString prompt = expansion;
    if (prompt.isEmpty() && !earlier.isEmpty())
        prompt = earlier.takeLast().content;
    if (earlier.size() > kEarlier)
        earlier = earlier.mid(earlier.size() - kEarlier);
    if (earlier.isEmpty())
        return prompt;
    QStringList lines;
    for (const AsMsg &m : earlier)
        lines << (m.role == QLatin1String("user") ? QStringLiteral("User: ") : QStringLiteral("Assistant: ")) + m.content;
    return QStringLiteral("Earlier in this conversation:\n<conversation>\n") + lines.join(QStringLiteral("\n\n"))
        + QStringLiteral("\n</conversation>\n\nThe user's new message:\n") + prompt;
}

} // namespace qm::local_prompt
