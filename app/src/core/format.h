#pragma once
#include "core/tone.h"
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QTimeZone>
#include <QVariant>
#include <functional>
#include <optional>

// Texts for the service's raw values, in the locale of the current language.
namespace qm::format {

// The sign for a value that is missing or cannot be shown (U+2014).
inline const QString absent = QStringLiteral(u"\u2014");

// A loose date value as the JSON readers give it: none, a text, a date-time, or any other
// value (read as its text).
class DateValue {
public:
    DateValue() = default;
    DateValue(std::nullopt_t) {}
    DateValue(const char *text) : m_value(QString::fromUtf8(text)) {}
    DateValue(const QString &text) : m_value(text) {}
    DateValue(const std::optional<QString> &text);
    DateValue(const QDateTime &moment) : m_value(moment) {}
    DateValue(const QJsonValue &value);
    DateValue(const QVariant &value) : m_value(value) {}

    const QVariant &value() const { return m_value; }

private:
    QVariant m_value; // null for none
};

struct DateOptions {
    bool longMonth = false; // "MMMM" instead of "MMM"
    bool time = false;      // " HH:mm"
    bool year = false;      // the year, before the time
};

// "tr_TR" for Turkish, "en_GB" for any other language.
QString intlLocale();
// ISO 8601 (a text without a zone is local time), as a local date-time; none when it
// does not parse.
std::optional<QDateTime> parseDate(const DateValue &value);
// At most `digits` fraction digits, trailing zeros dropped, the locale's grouping.
QString fmtNumber(std::optional<double> value, int digits = 0);
// A change in percent points: "+" above 0, one fraction digit at most, then "%".
QString fmtPct(std::optional<double> value);
QString fmtDate(const DateValue &value, DateOptions options = {});
// The weekday with the day and the full month name, in the order of the locale
// ("Monday 2 March", "2 Mart Pazartesi").
QString fmtWeekdayDayMonth(const DateValue &value);
// Hours and minutes on the 24-hour clock.
QString fmtTime(const DateValue &value);
// How long ago, in one unit; the date itself from 30 days on.
QString fmtAgo(const DateValue &value);
// 80 and more success, 50 and more warning, below danger; none neutral.
Tone scoreTone(std::optional<double> score);

// Tests: the clock that "now" is read from and the zone local times are shown in.
// An empty clock or no zone restores the system's.
void setClock(std::function<QDateTime()> now);
void setTimeZone(std::optional<QTimeZone> zone);

} // namespace qm::format
