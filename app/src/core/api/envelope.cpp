/*
 * Turns the bytes of an HTTP reply into a value or an ApiError. makeReply decodes the body,
 * successOf lets through only a 2xx reply that decoded, and unwrap then takes the data out of the
 * envelope. unwrapOrdered works from the raw bytes instead and does not look at the status, which
 * is left to its caller.
 */
#include "core/api/envelope.h"
#include "core/api/api_error.h"
#include "core/api/models.h"
#include "core/events.h"
#include "core/i18n.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qm::api {

QByteArray encodeBody(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // QJsonDocument holds only a map or a list at the top, so a scalar is wrapped and the brackets
    // cut off: true becomes [true], six bytes, and mid(1, 4) gives true back.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

std::optional<QJsonValue> decodeBody(const QByteArray &bytes)
{
    // Maps and lists directly (the usual case, without copying the body); other values
    // through models::decodeJson, which also reads scalars.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && doc.isObject())
        return doc.object();
    if (error.error == QJsonParseError::NoError && doc.isArray())
        return doc.array();
    if (bytes.trimmed().isEmpty())
        return std::nullopt;
    return models::decodeJson(bytes);
}

Reply makeReply(int status, QByteArray bytes, bool decodeSuccess)
{
    Reply out{status, {}, false, std::move(bytes)};
    // Such a reply keeps decoded false, so successOf would throw for it. Error bodies are decoded
    // regardless, because successOf reads their fields.
    if (!decodeSuccess && status >= 200 && status <= 299)
        return out;
    if (const auto body = decodeBody(out.bytes)) {
        out.body = *body;
        out.decoded = true;
    }
    return out;
}

const Reply &successOf(const Reply &reply)
{
    const auto generic = [] { return i18n::tr(QStringLiteral("errors.generic")); };
    if (reply.status >= 200 && reply.status <= 299) {
        // A body that does not decode (an HTML page, a cut-off document, nothing) is no
        // empty success.
        if (!reply.decoded)
            throw ApiError(reply.status, QStringLiteral("error"), generic());
        return reply;
    }
    // Defaults that the body may replace: a 429 with an HTML page stays rate_limited, while a
    // string in "error" takes the place of the code whatever the status.
    QString code = reply.status == 429 ? QStringLiteral("rate_limited") : QStringLiteral("error");
    QString message = generic();
    if (reply.body.isObject()) {
        const QJsonObject o = reply.body.toObject();
        if (o.value(QStringLiteral("error")).isString())
            code = o.value(QStringLiteral("error")).toString();
        const QJsonValue m = o.value(QStringLiteral("message"));
        if (m.isString() && !m.toString().isEmpty())
            message = m.toString();
    }
    if (code == QLatin1String("rate_limited"))
        message = i18n::tr(QStringLiteral("errors.rateLimited"));
    // Emitted before the throw, so listeners hear of it even when the caller swallows the error.
    if (code == QLatin1String("forbidden"))
        AppEvents::emit(AppEvent::readOnly);
    throw ApiError(reply.status, code, message);
}

QJsonValue unwrap(const QJsonValue &body)
{
    // Only the presence of "ok" counts, not its value: {"ok":false,"data":1} gives 1, while
    // {"data":1} comes back whole.
    if (body.isObject() && body.toObject().contains(QStringLiteral("ok")))
        return body.toObject().value(QStringLiteral("data"));
    return body;
}

OrderedJson unwrapOrdered(const Reply &reply)
{
    const std::optional<OrderedJson> doc = OrderedJson::parseReply(reply.bytes);
    if (!doc)
        throw ApiError(reply.status, QStringLiteral("error"), i18n::tr(QStringLiteral("errors.generic")));
    // Points into doc, or is null when the envelope has no "data"; the return copies the map out
    // before doc goes away.
    const OrderedJson *body = &*doc;
    if (doc->isObject() && doc->contains(QStringLiteral("ok")))
        body = doc->find(QStringLiteral("data"));
    return body && body->isObject() ? *body : OrderedJson::object();
}

} // namespace qm::api
