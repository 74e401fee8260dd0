#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

namespace qm::standin {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One received request, copied out of the HTTP server's parser.
struct Request {
    QString method;       // upper case: "GET", "POST", ...
    QString target;       // path and query as sent, percent-encoding kept
    QString path;         // the path part of target, still encoded
    QStringList segments; // the decoded path segments, empty ones dropped
    QUrlQuery query;
    HeaderList headers; // names in lower case, in the order received
    QByteArray body;

    QByteArray header(const QByteArray &lowerName) const;
    QJsonObject json() const; // the body as a JSON object; {} when it is none
    bool turkish() const;     // "accept-language" asks for Turkish
    QString text(const char *tr, const char *en) const { return QString::fromUtf8(turkish() ? tr : en); }
};

// One answer; a streamed answer sends its chunks one by one with chunked transfer encoding.
struct Reply {
    struct Chunk {
        int delayMs = 0; // wait before this chunk
        QByteArray data;
    };

    int status = 200;
    QByteArray contentType = "application/json";
    HeaderList headers;
    QByteArray body;
    bool streamed = false;
    QList<Chunk> chunks;
    bool headOnly = false; // the answer to HEAD: the same head, no body

    static Reply raw(int status, QByteArray body, QByteArray contentType = "application/json");
    static Reply json(int status, const QJsonValue &value);
    static Reply ok(const QJsonValue &data = QJsonObject()); // {"ok": true, "data": …}
    static Reply error(int status, const QString &code, const QString &message);
    static Reply notFound(const Request &request);
    static Reply badRequest(const Request &request, const QString &code = QStringLiteral("invalid_request"));
    static Reply forbidden(const Request &request);
    static Reply unauthorized(const Request &request);
};

// A scripted answer for the next requests that match; see Server::script.
struct Script {
    QString method;  // empty: any method
    QString path;    // "sites" (below the REST base) or "/downloads/…" (from the origin);
                     // with a "?" the query must match too, otherwise it is ignored
    int times = 1;   // how many requests it answers; 0 or less: until cleared
    int status = 0;  // 0: the normal answer (only delay, cut or drop apply)
    QByteArray body; // the raw body sent with a scripted status, JSON or not
    QByteArray contentType = "application/json";
    HeaderList headers;
    QList<QByteArray> chunks; // with a scripted status: a streamed body sent chunk by chunk
    int chunkDelayMs = 0;     // pause before each chunk
    int delayMs = 0;          // wait before the status line
    bool held = false;        // wait before the status line until Server::releaseHeld(): a
                              // reply that comes only once the test has seen what it needs
    int cutAfter = -1;        // send only this many body bytes, then close the connection
    bool drop = false;        // close the connection without any answer; QtNetwork sends the
                              // request again by itself when that happens, once or (as the
                              // timing falls) up to three times, so a request that should
                              // fail has every attempt dropped (repeat(0))
    bool distinct = false;    // every answer a JSON object of bytes of its own: a "served"
                              // serial of fixed width goes last, so that two answers differ
                              // only in their last bytes (as a list whose last row changed)
    bool stall = false;       // never answer and leave the connection open until the client
                              // gives up; the request is not carried out
    int heldChunk = -1;       // a streamed body waits before this chunk until
                              // Server::releaseHeld(): the state in the middle of a stream,
                              // seen for as long as the test needs

    static Script answer(const QString &path, int status, const QJsonValue &body = QJsonValue(QJsonValue::Undefined));
    static Script delayed(const QString &path, int delayMs);
    static Script heldBack(const QString &path);
    static Script cutAt(const QString &path, int afterBytes);
    static Script dropped(const QString &path);
    static Script stalled(const QString &path);
    // A 200 streamed as the given raw chunks (a chunk may end inside a line or a UTF-8 sequence).
    static Script stream(const QString &path, const QList<QByteArray> &chunks, int chunkDelayMs = 20);
    Script &onMethod(const QString &m)
    {
        method = m.toUpper();
        return *this;
    }
    Script &repeat(int n)
    {
        times = n;
        return *this;
    }
    Script &eachDistinct()
    {
        distinct = true;
        return *this;
    }
    Script &holdBeforeChunk(int index)
    {
        heldChunk = index;
        return *this;
    }

    static Script fromJson(const QJsonObject &object);
    bool matches(const Request &request) const;
};

// One line of the request log.
struct LoggedRequest {
    QString method;
    QString path;       // path with query, as sent
    HeaderList headers; // lower-case names
    QByteArray body;
    int status = 0;  // the status answered (0 when the connection was dropped)
    qint64 atMs = 0; // milliseconds since the server started

    QByteArray header(const QByteArray &lowerName) const;
    QJsonObject json() const; // the body as a JSON object; {} when it is none
    QJsonObject toJson() const;
};

} // namespace qm::standin
