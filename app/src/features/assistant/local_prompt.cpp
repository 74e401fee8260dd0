/*
 * Folds a chat into one prompt text for the local agent, with the earlier messages labelled by
 * speaker and set apart from the new one.
 */
#include "features/assistant/local_prompt.h"
#include <QStringList>

namespace qm::local_prompt {

QString frame(const QList<AsMsg> &history, const QString &expansion)
{
    QList<AsMsg> earlier;
    for (const AsMsg &m : history)
        if (!m.error)
            earlier << m;
    QString prompt = expansion;
    // With 15 messages, no errors and an empty expansion, the last one becomes the prompt and 14
    // stay earlier, of which the newest 12 are kept.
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
