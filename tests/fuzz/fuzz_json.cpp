// The service's JSON (the tolerant readers and every view), the assistant's NDJSON
// stream and the agent's stream-json lines.
#include "core/api/models.h"
#include "core/api/models_shared.h"
#include "core/api/ndjson_reader.h"
#include "desktop/cli_bridge.h"
#include "fuzz_targets.h"
#include "view_calls.h"
#include <QJsonArray>
#include <QJsonDocument>

namespace qmfuzz {

namespace {

// Drives three JSON readers with arbitrary bytes and stops at a broken rule. json() holds the
// tolerant decoder against Qt's parser, then hands the decoded map and a few list rows to
// readEveryKey, which runs the typed readers and the views on values of whatever type the input
// holds. ndjson() cuts one stream in several ways through feedAll and compares the events.
// streamJson() passes lines in order to eventOf and checks the step counter and result flag that
// carry over between them.
void readEveryKey(const QJsonObject &o)
{
    using namespace qm::models;
    QStringList keys = o.keys();
    // Even an empty map gets two lookups this way, and "not-there" takes the readers down their
    // missing-member path unless the input happens to hold that name.
    keys << QStringLiteral("id") << QStringLiteral("not-there");
    for (const QString &k : keys) {
        touch(js(o, k));
        touch(jsn(o, k));
        touch(jn(o, k));
        touch(ji(o, k));
        touch(jin(o, k));
        touch(jd(o, k));
        touch(jb(o, k));
        touch(jm(o, k));
        touch(jmo(o, k));
        touch(jl(o, k));
        touch(jls(o, k));
        touch(jln(o, k));
        touch(jcounts(o, k));
    }
    namespace shared = qm::models::shared;
    touch(shared::id(o));
    touch(shared::siteId(o));
    touch(shared::body(o));
    touch(shared::href(o));
    touch(shared::issueTotals(o));
    callAllViews(o);
}

// Each call has its own reader, so no partial line carries over from another cut. chunk must be at
// least 1 or the loop would not advance; 5 bytes in chunks of 2 are fed as 2, 2 and 1.
QList<QJsonObject> feedAll(const QByteArray &bytes, qsizetype chunk)
{
    qm::NdjsonReader reader;
    QList<QJsonObject> events;
    for (qsizetype at = 0; at < bytes.size(); at += chunk)
        events += reader.feed(bytes.mid(at, chunk));
    // The loop makes no call for empty input, so an empty piece is fed explicitly.
    if (bytes.isEmpty())
        events += reader.feed(bytes);
    return events;
}

} // namespace

void json(QByteArrayView data)
{
    const auto value = qm::models::decodeJson(data);
    // A map or list document reads the same through the tolerant decoder as through Qt's.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data.toByteArray(), &error);
    if (error.error == QJsonParseError::NoError && (doc.isObject() || doc.isArray())) {
        const QJsonValue direct = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        require(value && *value == direct, "json", QStringLiteral("decodeJson differs from the document"));
    }
    // The reverse direction: a map or list may come out only where Qt parsed without error. Bare
    // scalars are exempt, as they are no document to Qt.
    if (value && (value->isObject() || value->isArray()))
        require(error.error == QJsonParseError::NoError, "json", QStringLiteral("decodeJson took what is no document"));
    if (!value)
        return;
    touch(qm::models::textOf(*value));
    readEveryKey(qm::models::asJson(*value));
    const QList<QJsonObject> list = qm::models::asList(*value);
    for (qsizetype i = 0; i < list.size() && i < 8; ++i)
        readEveryKey(list.at(i));
}

void ndjson(QByteArrayView data)
{
    // The first byte chooses a chunk size; the stream must give the same events however
    // it is cut.
    if (data.isEmpty())
        return;
    // Gives 1 to 13: a first byte of 20 leaves 7, so chunks of 8. The unsigned cast keeps bytes
    // above 127 from giving a negative remainder.
    const qsizetype chunk = 1 + static_cast<unsigned char>(data.front()) % 13;
    const QByteArray bytes = data.sliced(1).toByteArray();
    const QList<QJsonObject> whole = feedAll(bytes, std::max<qsizetype>(bytes.size(), 1));
    require(feedAll(bytes, chunk) == whole, "ndjson", QStringLiteral("chunks of %1 bytes give other events").arg(chunk));
    require(feedAll(bytes, 1) == whole, "ndjson", QStringLiteral("single bytes give other events"));
}

void streamJson(QByteArrayView data)
{
    int steps = 0;
    bool hasResult = false;
    // The input's length picks the variant: 7 bytes run with a project directory, 8 without.
    const std::optional<QString> projectDir = data.size() % 2 ? std::optional<QString>(QStringLiteral("/tmp/project")) : std::nullopt;
    for (const QByteArray &line : data.toByteArray().split('\n')) {
        const int before = steps;
        const auto event = qm::cli_bridge::eventOf(line, steps, hasResult, QStringLiteral("Claude"), projectDir);
        if (!event) {
            require(steps == before, "stream_json", QStringLiteral("a step counted without an event"));
            continue;
        }
        const QString type = event->value(QStringLiteral("type")).toString();
        require(type == QLatin1String("step") || type == QLatin1String("done") || type == QLatin1String("error"), "stream_json",
                QStringLiteral("event of type \"%1\"").arg(type));
        if (type == QLatin1String("step")) {
            // The counter grows by exactly one and the event carries the new value, so the second
            // step must say turn 2.
            require(steps == before + 1 && event->value(QStringLiteral("turn")).toInt() == steps, "stream_json",
                    QStringLiteral("steps out of order"));
            require(!event->value(QStringLiteral("tools")).toArray().isEmpty(), "stream_json", QStringLiteral("a step without tools"));
        } else {
            // The flag may come from this line or an earlier one, since it is not reset between
            // lines.
            require(hasResult, "stream_json", QStringLiteral("an end event without a result line"));
        }
    }
}

} // namespace qmfuzz
