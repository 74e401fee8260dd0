#include "core/api/ndjson_reader.h"
#include <QJsonArray>
#include <QJsonDocument>

namespace qm {

QList<QJsonObject> NdjsonReader::feed(const QByteArray &chunk)
{
    QList<QJsonObject> events;
    m_buffer += m_utf8.decode(chunk);
    qsizetype nl;
    while ((nl = m_buffer.indexOf(QLatin1Char('\n'))) >= 0) {
        const QString line = m_buffer.left(nl).trimmed();
        m_buffer.remove(0, nl + 1);
        if (line.isEmpty())
            continue;
        // Wrapped, so that a line holding a scalar parses as JSON too.
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson("[" + line.toUtf8() + "]", &error);
        if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
            continue;
        const QJsonValue value = doc.array().at(0);
        events.append(value.isObject() ? value.toObject() : QJsonObject());
    }
    return events;
}

} // namespace qm
