#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringDecoder>

namespace qm {

// Turns the bytes of a newline-delimited JSON reply into events, chunk by chunk. UTF-8 is
// decoded across chunk boundaries (malformed sequences replaced); each line is trimmed,
// blank and non-JSON lines are skipped, a JSON value that is not a map gives {}. Text
// after the last "\n" never becomes an event.
class NdjsonReader {
public:
    QList<QJsonObject> feed(const QByteArray &chunk);

private:
    QStringDecoder m_utf8{QStringDecoder::Utf8};
    QString m_buffer;
};

} // namespace qm
