// The row scanner of list replies, held to what QJsonDocument makes of the same bytes.
#include "core/api/json_rows.h"
#include "core/api/models.h"
#include "fuzz_targets.h"
#include <QJsonArray>
#include <QJsonDocument>

namespace qmfuzz {

namespace {

// The map rows of the list `member` names (the body itself when empty), as QJsonDocument
// reads the reply: below "data" when the body is a map with "ok".
QList<QJsonObject> expectedRows(const QJsonDocument &doc, const QString &member)
{
    QJsonValue body = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    if (doc.isObject() && doc.object().contains(QLatin1String("ok")))
        body = doc.object().value(QLatin1String("data"));
    const QJsonValue list = member.isEmpty() ? body : body.toObject().value(member);
    QList<QJsonObject> rows;
    for (const QJsonValue &v : list.toArray())
        if (v.isObject())
            rows.append(v.toObject());
    return rows;
}

void compare(const QByteArray &bytes, const QJsonDocument &doc, const QString &member)
{
    static const QStringList indexed{QStringLiteral("id"), QStringLiteral("name")};
    const std::optional<qm::api::JsonRows> rows = qm::api::JsonRows::scan(bytes, member, indexed);
    const QString where = member.isEmpty() ? QStringLiteral("the body's list") : QStringLiteral("list ") + member;
    if (doc.isNull()) {
        // A bare text or number is no document to QJsonDocument, but a reply as the
        // service's replies are read (models::decodeJson): one with no list.
        const std::optional<QJsonValue> scalar = qm::models::decodeJson(bytes);
        if (scalar && !scalar->isArray() && !scalar->isObject()) {
            require(rows && rows->isEmpty(), "json_rows", QStringLiteral("%1: a bare value, not read as no rows").arg(where));
            return;
        }
        require(!rows, "json_rows", QStringLiteral("%1: scanned a reply QJsonDocument rejects").arg(where));
        return;
    }
    require(bool(rows), "json_rows", QStringLiteral("%1: rejected a reply QJsonDocument reads").arg(where));
    const QList<QJsonObject> expected = expectedRows(doc, member);
    require(rows->size() == expected.size(), "json_rows",
            QStringLiteral("%1: %2 rows, QJsonDocument has %3").arg(where).arg(rows->size()).arg(expected.size()));
    for (int i = 0; i < rows->size(); ++i) {
        const QJsonObject &want = expected[i];
        require(rows->at(i) == want, "json_rows", QStringLiteral("%1: row %2 differs").arg(where).arg(i));
        for (const QString &key : indexed) {
            const QByteArray latin = key.toLatin1();
            require(rows->member(i, QLatin1String(latin)) == want.value(key), "json_rows",
                    QStringLiteral("%1: row %2 member %3 differs").arg(where).arg(i).arg(key));
        }
        require(rows->member(i, QLatin1String("title")) == want.value(QLatin1String("title")), "json_rows",
                QStringLiteral("%1: row %2 member title differs").arg(where).arg(i));
        for (const char *key : {"id", "title"})
            require(rows->number(i, QLatin1String(key)) == qm::models::numberOf(want.value(QLatin1String(key))), "json_rows",
                    QStringLiteral("%1: row %2 number %3 differs").arg(where).arg(i).arg(QLatin1String(key)));
    }
}

} // namespace

void jsonRows(QByteArrayView data)
{
    const QByteArray bytes = data.toByteArray();
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    compare(bytes, doc, {});
    compare(bytes, doc, QStringLiteral("items"));
}

} // namespace qmfuzz
