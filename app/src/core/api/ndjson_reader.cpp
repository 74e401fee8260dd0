#include "core/api/ndjson_reader.h"
#include "core/api/models.h"

namespace qm {

namespace {
// One complete line; none when it is blank or not JSON.
std::optional<QJsonObject> _event(QByteArrayView line)
{
    // A stateful decoder fed chunk by chunk drops the byte after an incomplete sequence at
    // a chunk end (Qt 6.4), which can swallow a line break; whole lines decode alike always.
    const QString text = QString::fromUtf8(line).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<QJsonValue> value = models::decodeJson(text.toUtf8());
    if (!value)
        return std::nullopt;
    return value->isObject() ? value->toObject() : QJsonObject();
}
} // namespace

QList<QJsonObject> NdjsonReader::feed(QByteArrayView chunk)
{
    QList<QJsonObject> events;
    qsizetype nl;
    while ((nl = chunk.indexOf('\n')) >= 0) {
        // "\n" never occurs inside a UTF-8 sequence, so splitting the bytes there is safe.
        m_pending.append(chunk.first(nl));
        chunk = chunk.sliced(nl + 1);
        if (auto event = _event(m_pending))
            events.append(std::move(*event));
        m_pending.clear();
    }
    m_pending.append(chunk);
    return events;
}

QList<QJsonObject> NdjsonReader::readAll(QByteArrayView stream) { return NdjsonReader().feed(stream); }

} // namespace qm
