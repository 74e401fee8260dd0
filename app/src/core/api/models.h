#pragma once
#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// Tolerant readers over the service's JSON documents. Each takes an object and a key and
// gives a value of one kind with a fixed default; a value of the wrong kind reads as the
// default, so no document shape ever fails.
namespace qm::models {

// Severity (or state) to count. QJsonObject keeps its keys sorted, so this is also the
// order in which the object lists them.
using Counts = QMap<QString, qint64>;

// Text of a value: a text as is, an integer in decimal digits, a real in its shortest
// round-trip form, "true"/"false", an object or array as compact JSON; null and absent "".
QString textOf(const QJsonValue &value);

QString js(const QJsonObject &o, const QString &key);
std::optional<QString> jsn(const QJsonObject &o, const QString &key);
// A number, or a text the C-locale number parser reads (sign, decimal point, exponent,
// white space around); a text beyond the range of a real gives infinity.
std::optional<double> jn(const QJsonObject &o, const QString &key);
// The same of a value.
std::optional<double> numberOf(const QJsonValue &value);
// Truncated toward zero; NaN and infinities give 0, finite values beyond 64 bits clamp.
qint64 ji(const QJsonObject &o, const QString &key);
std::optional<qint64> jin(const QJsonObject &o, const QString &key);
std::optional<double> jd(const QJsonObject &o, const QString &key);
bool jb(const QJsonObject &o, const QString &key);
std::optional<QJsonObject> jm(const QJsonObject &o, const QString &key);
QJsonObject jmo(const QJsonObject &o, const QString &key);
QList<QJsonObject> jl(const QJsonObject &o, const QString &key);
QStringList jls(const QJsonObject &o, const QString &key);
QList<double> jln(const QJsonObject &o, const QString &key);
Counts jcounts(const QJsonObject &o, const QString &key);
// The same of a value.
Counts countsOf(const QJsonValue &value);

// The value when it is an object, else {}.
QJsonObject asJson(const QJsonValue &value);
// The object elements of an array, in order; [] for anything else.
QList<QJsonObject> asList(const QJsonValue &value);
QList<QJsonObject> asList(const QJsonArray &array);

// True exactly for "owner", "admin" and "member".
bool canWriteRole(const QString &role);

// Decodes any JSON text, scalars at the top level included ("5", "\"x\"", "null"),
// which QJsonDocument alone refuses. None when the text is not one JSON value.
std::optional<QJsonValue> decodeJson(QByteArrayView text);

// The integer rules of the readers, for values read outside an object.
qint64 truncateToInt(double value);
std::optional<qint64> truncateToIntOpt(double value);

} // namespace qm::models

#include "core/api/models_account.h"
#include "core/api/models_overview.h"
#include "core/api/models_site.h"
#include "core/api/models_site_data.h"
#include "core/api/models_work.h"
