/*
 * Reads values out of decoded JSON leniently, so a number sent as text still counts as a number
 * and a missing or mismatched member gives a default or none instead of an error. The readers that
 * take an object and a key look the value up and mostly hand it to a converter (numberOf,
 * integerOf, textOf, countsOf, asList), where the type rules live. Integers and reals take
 * separate paths, because a 64-bit integer passed through a double can lose digits. The functions
 * keep no state between calls beyond one constant pattern, so they can be called in any order.
 */
#include "core/api/models.h"
#include <QJsonDocument>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace qm::models {

namespace {

// isDouble is true for integers and reals alike; the variant's type tells whether the value is
// held as a 64-bit integer.
bool isInteger(const QJsonValue &v) { return v.isDouble() && v.toVariant().metaType().id() == QMetaType::LongLong; }

struct ParsedText {
    double value = 0;
    bool overflow = false; // spelled a finite number too large for a real
};

// The C-locale parser. It reports failure for numbers that overflow; those still spell a
// number, which the readers keep (as infinity, or clamped by the integer readers).
std::optional<ParsedText> parseNumberText(const QString &text)
{
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (ok)
        return ParsedText{d, false};
    static const QRegularExpression numeric(QStringLiteral("^\\s*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?\\s*$"));
    if (!numeric.match(text).hasMatch())
        return std::nullopt;
    // Out of range: infinity on overflow, zero (or a tiny real) on underflow.
    return ParsedText{d, std::isinf(d)};
}

} // namespace

// Text can yield infinity here, from "1e999" or from "inf", so callers can't assume a finite
// result. Booleans, null and containers give none.
std::optional<double> numberOf(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        if (const auto parsed = parseNumberText(v.toString()))
            return parsed->value;
    }
    return std::nullopt;
}

namespace {

// Shared by ji and jin: none when the value is no number or not finite.
std::optional<qint64> integerOf(const QJsonValue &v)
{
    // Must come before the isDouble test, which integers pass too: as a double, 9007199254740993
    // would become 9007199254740992.
    if (isInteger(v))
        return v.toInteger();
    if (v.isDouble())
        return truncateToIntOpt(v.toDouble());
    if (v.isString()) {
        const QString text = v.toString();
        bool ok = false;
        const qint64 exact = text.toLongLong(&ok); // keeps digits a real would round
        if (ok)
            return exact;
        const auto parsed = parseNumberText(text);
        if (!parsed)
            return std::nullopt;
        // "1e999" clamps to the largest qint64 and "-1e999" to the smallest, while the text "inf"
        // parses without overflow and ends as none below.
        if (parsed->overflow)
            return parsed->value > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        return truncateToIntOpt(parsed->value);
    }
    return std::nullopt;
}

} // namespace

std::optional<qint64> truncateToIntOpt(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // 2^63 is the first real beyond the range; -2^63 itself is in it.
    constexpr double limit = 9223372036854775808.0;
    // Casting a real outside the qint64 range is undefined behaviour, so both ends are clamped
    // before the cast.
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<qint64>(std::trunc(value));
}

qint64 truncateToInt(double value) { return truncateToIntOpt(value).value_or(0); }

QString textOf(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Double:
        if (isInteger(v))
            return QString::number(v.toInteger());
        // The shortest digits that read back as the same double, so 0.1 stays "0.1".
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined: break;
    }
    return {};
}

QString js(const QJsonObject &o, const QString &key) { return textOf(o.value(key)); }

std::optional<QString> jsn(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    // Null and missing give none, but a member that is "" gives an engaged empty string; js
    // returns empty text for all three.
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    return textOf(v);
}

std::optional<double> jn(const QJsonObject &o, const QString &key) { return numberOf(o.value(key)); }

// Zero stands for missing, unreadable and a real 0 alike; jin keeps them apart.
qint64 ji(const QJsonObject &o, const QString &key) { return integerOf(o.value(key)).value_or(0); }

std::optional<qint64> jin(const QJsonObject &o, const QString &key) { return integerOf(o.value(key)); }

std::optional<double> jd(const QJsonObject &o, const QString &key) { return numberOf(o.value(key)); }

bool jb(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    // Strict, unlike the number readers: the text "true" and the number 1 both give false.
    return v.isBool() && v.toBool();
}

std::optional<QJsonObject> jm(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

QJsonObject jmo(const QJsonObject &o, const QString &key) { return o.value(key).toObject(); }

QList<QJsonObject> jl(const QJsonObject &o, const QString &key) { return asList(o.value(key)); }

QStringList jls(const QJsonObject &o, const QString &key)
{
    QStringList out;
    const QJsonValue v = o.value(key);
    if (!v.isArray())
        return out;
    const QJsonArray array = v.toArray();
    out.reserve(array.size());
    // Elements are converted, not dropped, so positions and length match the array; a null becomes
    // an empty string.
    for (const QJsonValue &e : array)
        out.append(textOf(e));
    return out;
}

QList<double> jln(const QJsonObject &o, const QString &key)
{
    QList<double> out;
    const QJsonValue v = o.value(key);
    if (!v.isArray())
        return out;
    for (const QJsonValue &e : v.toArray()) {
        // Drops whatever is not a JSON number, numeric text included: [1, "2", null, 3] gives 1
        // and 3, so positions can shift.
        if (e.isDouble())
            out.append(e.toDouble());
    }
    return out;
}

Counts jcounts(const QJsonObject &o, const QString &key) { return countsOf(o.value(key)); }

Counts countsOf(const QJsonValue &v)
{
    Counts out;
    if (!v.isObject())
        return out;
    const QJsonObject counts = v.toObject();
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        const QJsonValue value = it.value();
        qint64 n = 0;
        if (isInteger(value)) {
            n = value.toInteger();
        } else if (value.isDouble()) {
            n = truncateToInt(value.toDouble());
        } else {
            // Only whole-number text counts here: "12" gives 12, while "12.5", true and null give
            // 0. The key is still inserted with that 0.
            bool ok = false;
            const qint64 whole = textOf(value).toLongLong(&ok);
            n = ok ? whole : 0;
        }
        out.insert(it.key(), n);
    }
    return out;
}

QJsonObject asJson(const QJsonValue &value) { return value.toObject(); }

QList<QJsonObject> asList(const QJsonArray &array)
{
    QList<QJsonObject> out;
    for (const QJsonValue &e : array) {
        // Elements that are not objects are skipped, so an index in the result may differ from the
        // one in the array.
        if (e.isObject())
            out.append(e.toObject());
    }
    return out;
}

QList<QJsonObject> asList(const QJsonValue &value)
{
    if (!value.isArray())
        return {};
    return asList(value.toArray());
}

bool canWriteRole(const QString &role)
{
    // The match is exact and case-sensitive; an unknown or empty role can't write.
    return role == QLatin1String("owner") || role == QLatin1String("admin") || role == QLatin1String("member");
}

std::optional<QJsonValue> decodeJson(QByteArrayView text)
{
    // Inside an array any JSON value is a valid document; exactly one element must result.
    QByteArray wrapped;
    wrapped.reserve(text.size() + 2);
    wrapped.append('[').append(text.data(), text.size()).append(']');
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
    // The size test rejects empty text, which wraps to [], and "1,2", which wraps to two elements.
    // The text "null" succeeds with a null value, distinct from none.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0);
}

} // namespace qm::models
