#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QList>

namespace qm {

// Turns the bytes of a newline-delimited JSON reply into events, chunk by chunk: bytes
// in, complete events out. The raw bytes are split at "\n" first and each complete line
// is decoded on its own (malformed UTF-8 replaced), so where a chunk ends never changes
// the events. Each line is trimmed; blank and non-JSON lines are skipped; a JSON value
// that is not a map gives {}. Bytes after the last "\n" never become an event.
class NdjsonReader {
public:
    QList<QJsonObject> feed(QByteArrayView chunk);

    // The events of a whole stream.
    static QList<QJsonObject> readAll(QByteArrayView stream);

private:
    QByteArray m_pending; // the bytes of the line not yet ended
};

} // namespace qm
