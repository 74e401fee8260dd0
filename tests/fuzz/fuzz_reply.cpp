// The service's replies: the envelope and its errors, and the order-keeping reader against
// the reply reader on the same bytes.
#include "core/api/api_error.h"
#include "core/api/envelope.h"
#include "core/api/models.h"
#include "core/api/models_site_data.h"
#include "fuzz_targets.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qmfuzz {

namespace {

// What a page can read of Qt's value: every member whose listed name finds that member
// again. (Qt lists a plain name that starts with U+FEFF without it, and then finds another
// member or none by it.)
QJsonValue readable(const QJsonValue &v)
{
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue &item : v.toArray())
            out.append(readable(item));
        return out;
    }
    if (!v.isObject())
        return v;
    const QJsonObject o = v.toObject();
    QJsonObject out;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        if (o.constFind(it.key()) == it)
            out.insert(it.key(), readable(it.value()));
    return out;
}

// The order-keeping value as Qt's types hold it; a number as Qt reads its text.
QJsonValue asQt(const qm::OrderedJson &v)
{
    using Kind = qm::OrderedJson::Kind;
    switch (v.kind()) {
    case Kind::null: return QJsonValue(QJsonValue::Null);
    case Kind::boolean: return v.toBool();
    case Kind::string: return v.text();
    case Kind::number: {
        bool whole = false;
        const qint64 n = v.text().toLongLong(&whole);
        return whole ? QJsonValue(n) : QJsonValue(v.text().toDouble());
    }
    case Kind::array: {
        QJsonArray out;
        for (const qm::OrderedJson &item : v.items())
            out.append(asQt(item));
        return out;
    }
    case Kind::object: {
        QJsonObject out;
        for (const qm::OrderedJson::Member &m : v.members())
            out.insert(m.key, asQt(m.value));
        return out;
    }
    }
    return {};
}

QString shown(const QJsonValue &v) { return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)); }

} // namespace

void reply(QByteArrayView data)
{
    // The first two bytes choose the status (100 to 599).
    if (data.size() < 2)
        return;
    const int status = 100 + (static_cast<unsigned char>(data[0]) * 256 + static_cast<unsigned char>(data[1])) % 500;
    const QByteArray body = data.sliced(2).toByteArray();
    const qm::api::Reply r = qm::api::makeReply(status, body);
    require(r.decoded == qm::api::decodeBody(body).has_value(), "reply", QStringLiteral("decoded without a body"));
    try {
        const qm::api::Reply &ok = qm::api::successOf(r);
        require(status >= 200 && status <= 299 && ok.decoded, "reply", QStringLiteral("%1 taken as a success").arg(status));
        const QJsonValue value = qm::api::unwrap(ok.body);
        if (ok.body.isObject() && ok.body.toObject().contains(QStringLiteral("ok")))
            require(value == ok.body.toObject().value(QStringLiteral("data")), "reply", QStringLiteral("the envelope's data lost"));
        touch(qm::models::asJson(value));
        touch(qm::models::asList(value));
        // Every reply that decodes reads with its order kept, as the same map.
        const qm::OrderedJson ordered = qm::api::unwrapOrdered(ok);
        require(ordered.isObject(), "reply", QStringLiteral("an ordered reply that is no map"));
        const qm::Geo geo(ordered);
        touch(geo.engines());
    } catch (const qm::ApiError &e) {
        require(e.status == status, "reply", QStringLiteral("an error of status %1 for %2").arg(e.status).arg(status));
        require(!e.message.isEmpty(), "reply", QStringLiteral("an error without a message"));
        if (status >= 200 && status <= 299) {
            require(!r.decoded && e.code == QLatin1String("error"), "reply", QStringLiteral("a decoded success failed"));
            return;
        }
        const QJsonValue code = r.body.toObject().value(QStringLiteral("error"));
        if (code.isString())
            require(e.code == code.toString(), "reply",
                    QStringLiteral("the service's code \"%1\" became \"%2\"").arg(code.toString(), e.code));
        else
            require(e.code == (status == 429 ? QLatin1String("rate_limited") : QLatin1String("error")), "reply",
                    QStringLiteral("the code \"%1\" for %2").arg(e.code).arg(status));
    }
}

void replyOrdered(QByteArrayView data)
{
    const QByteArray body = data.toByteArray();
    const std::optional<QJsonValue> direct = qm::api::decodeBody(body);
    const std::optional<qm::OrderedJson> ordered = qm::OrderedJson::parseReply(body);
    require(direct.has_value() == ordered.has_value(), "reply_ordered",
            QStringLiteral("the reply reader %1 it, the ordered one %2").arg(direct ? "takes" : "refuses", ordered ? "takes" : "refuses"));
    if (!direct)
        return;
    const QJsonValue expected = readable(*direct);
    const QJsonValue got = asQt(*ordered);
    require(got == expected, "reply_ordered", QStringLiteral("%1 read as %2").arg(shown(expected), shown(got)));
    // Its text is plain JSON that reads back the same, also through Qt (as the views do).
    const auto again = qm::OrderedJson::parse(ordered->toCompact());
    require(again && *again == *ordered, "reply_ordered", QStringLiteral("the written form reads back otherwise"));
    if (ordered->isObject() || ordered->isArray()) {
        const QJsonDocument viaQt = QJsonDocument::fromJson(ordered->toCompact());
        const QJsonValue value = viaQt.isObject() ? QJsonValue(viaQt.object()) : QJsonValue(viaQt.array());
        require(value == expected, "reply_ordered", QStringLiteral("the written form reads through Qt as %1").arg(shown(value)));
    }
}

} // namespace qmfuzz
