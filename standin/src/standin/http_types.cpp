/*
 * Builds the answers the server sends and the scripts that replace or distort them, and reads
 * headers and JSON bodies alike for live and logged requests. The refusals pass through error()
 * and json() down to raw(), with their text chosen by the language of the request. The Script
 * factories start from the defaults and change only what their case needs, while fromJson() fills
 * a script from a JSON object. Script::matches() then decides whether a script applies to a
 * request.
 */
#include "standin/http_types.h"

#include "standin/paths.h"

#include <QJsonArray>

namespace qm::standin {

namespace {

// Compares the name exactly, so the caller must pass it in lower case, as the lists store it. The
// first match wins, and an absent header looks the same as an empty one.
QByteArray headerIn(const HeaderList &headers, const QByteArray &lowerName)
{
    for (const auto &h : headers)
        if (h.first == lowerName)
            return h.second;
    return {};
}

QJsonObject objectOf(const QByteArray &body)
{
    const auto doc = QJsonDocument::fromJson(body);
    return doc.isObject() ? doc.object() : QJsonObject();
}

// Turns a JSON value into the bytes to send. A string goes out as its bare text without quotes,
// which lets a script send a body that is not JSON; undefined gives an empty body.
QByteArray bodyOf(const QJsonValue &value)
{
    if (value.isUndefined())
        return {};
    if (value.isString())
        return value.toString().toUtf8();
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // Scalars: wrap in an array and strip the brackets, so that they keep their JSON form.
    auto text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // For the number 5 the text is "[5]", three bytes long, so one byte is taken from index 1 and
    // "5" remains.
    return text.mid(1, text.size() - 2);
}

} // namespace

QByteArray Request::header(const QByteArray &lowerName) const { return headerIn(headers, lowerName); }

QJsonObject Request::json() const { return objectOf(body); }

// Looks only at the start of the header: "tr-TR,en" counts as Turkish, "en,tr" does not.
bool Request::turkish() const { return header("accept-language").trimmed().toLower().startsWith("tr"); }

Reply Reply::raw(int status, QByteArray body, QByteArray contentType)
{
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
}

Reply Reply::json(int status, const QJsonValue &value)
{
    // bodyOf() would make an empty body of undefined, so it becomes null first and the reply still
    // carries JSON.
    return raw(status, bodyOf(value.isUndefined() ? QJsonValue(QJsonValue::Null) : value));
}

Reply Reply::ok(const QJsonValue &data) { return json(200, QJsonObject{{"ok", true}, {"data", data}}); }

Reply Reply::error(int status, const QString &code, const QString &message)
{
    return json(status, QJsonObject{{"ok", false}, {"error", code}, {"message", message}});
}

Reply Reply::notFound(const Request &request) { return error(404, QStringLiteral("not_found"), request.text("Bulunamadı.", "Not found.")); }

Reply Reply::badRequest(const Request &request, const QString &code)
{
    return error(400, code, request.text("İstek geçersiz.", "The request is not valid."));
}

Reply Reply::forbidden(const Request &request)
{
    return error(403, QStringLiteral("forbidden"),
                 request.text("Bu kuruluşta yalnızca okuma yetkiniz var.", "You can only read in this organisation."));
}

Reply Reply::unauthorized(const Request &request)
{
    return error(401, QStringLiteral("unauthorized"), request.text("Oturum geçersiz.", "The session is not valid."));
}

Script Script::answer(const QString &path, int status, const QJsonValue &body)
{
    Script s;
    s.path = path;
    s.status = status;
    s.body = bodyOf(body);
    return s;
}

Script Script::delayed(const QString &path, int delayMs)
{
    Script s;
    s.path = path;
    s.delayMs = delayMs;
    return s;
}

Script Script::heldBack(const QString &path)
{
    Script s;
    s.path = path;
    s.held = true;
    return s;
}

Script Script::cutAt(const QString &path, int afterBytes)
{
    Script s;
    s.path = path;
    s.cutAfter = afterBytes;
    return s;
}

Script Script::dropped(const QString &path)
{
    Script s;
    s.path = path;
    s.drop = true;
    return s;
}

Script Script::stalled(const QString &path)
{
    Script s;
    s.path = path;
    s.stall = true;
    return s;
}

Script Script::stream(const QString &path, const QList<QByteArray> &chunks, int chunkDelayMs)
{
    Script s;
    s.path = path;
    s.status = 200;
    s.contentType = "application/x-ndjson";
    s.chunks = chunks;
    s.chunkDelayMs = chunkDelayMs;
    return s;
}

Script Script::fromJson(const QJsonObject &o)
{
    Script s;
    s.method = o.value("method").toString().toUpper();
    s.path = o.value("path").toString();
    // A missing "times" means one answer, but an explicit 0 is kept, because it means until
    // cleared.
    s.times = o.contains("times") ? o.value("times").toInt() : 1;
    s.status = o.value("status").toInt();
    s.body = bodyOf(o.value("body"));
    if (o.contains("contentType"))
        s.contentType = o.value("contentType").toString().toUtf8();
    const auto headers = o.value("headers").toObject();
    // Names go to lower case here, as in the other header lists.
    for (auto it = headers.begin(); it != headers.end(); ++it)
        s.headers.append({it.key().toLower().toUtf8(), it.value().toString().toUtf8()});
    // "chunks": texts sent as they are, or objects sent as one JSON line each;
    // "chunksBase64": raw bytes, for chunks that end inside a UTF-8 sequence.
    for (const auto &c : o.value("chunks").toArray())
        s.chunks.append(c.isString() ? c.toString().toUtf8() : bodyOf(c) + '\n');
    for (const auto &c : o.value("chunksBase64").toArray())
        s.chunks.append(QByteArray::fromBase64(c.toString().toLatin1()));
    s.chunkDelayMs = o.value("chunkDelayMs").toInt();
    // The server looks at chunks only when the status is above 0, so chunks given without one
    // imply 200.
    if (!s.chunks.isEmpty() && s.status == 0)
        s.status = 200;
    if (!s.chunks.isEmpty() && !o.contains("contentType"))
        s.contentType = "application/x-ndjson";
    s.delayMs = o.value("delayMs").toInt();
    // toInt() would give 0 for a missing key, and 0 is a cut before the first body byte; -1 stands
    // for no cut.
    s.cutAfter = o.contains("cutAfter") ? o.value("cutAfter").toInt() : -1;
    s.drop = o.value("drop").toBool();
    s.distinct = o.value("distinct").toBool();
    s.stall = o.value("stall").toBool();
    return s;
}

bool Script::matches(const Request &request) const
{
    if (!method.isEmpty() && method != request.method)
        return false;
    // A script path "sites" becomes "/api/mobile/v1/sites" and matches with or without a query.
    // "sites?page=2" is compared with the whole target, so the query must be the same text in the
    // same order and encoding.
    const QString wanted = paths::absolute(path);
    if (wanted.contains(QLatin1Char('?')))
        return wanted == request.target;
    return wanted == request.path;
}

QByteArray LoggedRequest::header(const QByteArray &lowerName) const { return headerIn(headers, lowerName); }

QJsonObject LoggedRequest::json() const { return objectOf(body); }

QJsonObject LoggedRequest::toJson() const
{
    QJsonObject headerMap;
    for (const auto &h : headers)
        headerMap.insert(QString::fromLatin1(h.first), QString::fromUtf8(h.second));
    QJsonObject o{{"method", method}, {"path", path}, {"headers", headerMap}, {"body", QString::fromUtf8(body)},
                  {"status", status}, {"atMs", atMs}};
    const auto doc = QJsonDocument::fromJson(body);
    // A body that does not parse has no "bodyJson", but it can still be read as text under "body".
    if (!doc.isNull())
        o.insert("bodyJson", doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
    return o;
}

} // namespace qm::standin
