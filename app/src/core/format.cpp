/*
 * Turns dates, numbers and scores into the text or tone to show. The date functions go through
 * parseDate, which gives none for empty or unreadable input and otherwise moves the moment to the
 * shown zone; none ends as `absent`. One shared Clock supplies the time and zone, and the language
 * is read again on each call.
 */
#include "core/format.h"
#include "core/api/models.h"
#include "core/i18n.h"
#include <QLocale>
#include <cmath>

namespace qm::format {

namespace {

// An empty function means the system time, an empty zone the system's zone.
struct Clock {
    std::function<QDateTime()> now;
    std::optional<QTimeZone> zone;
};

Clock &clock()
{
    static Clock c;
    return c;
}

QDateTime now() { return clock().now ? clock().now() : QDateTime::currentDateTime(); }

QDateTime toShownZone(const QDateTime &moment)
{
    const auto &zone = clock().zone;
    // A text without an offset parses as local time: its clock reading is kept and only the zone
    // is attached. With a zone of +03:00 set, 09:00 stays 09:00, while 09:00Z becomes 12:00.
    if (moment.timeSpec() == Qt::LocalTime)
        return zone ? QDateTime(moment.date(), moment.time(), *zone) : moment;
    return zone ? moment.toTimeZone(*zone) : moment.toLocalTime();
}

QLocale locale() { return QLocale(intlLocale()); }

} // namespace

DateValue::DateValue(const std::optional<QString> &text)
{
    if (text)
        m_value = *text;
}

DateValue::DateValue(const QJsonValue &value)
{
    if (!value.isNull() && !value.isUndefined())
        m_value = models::textOf(value);
}

void setClock(std::function<QDateTime()> now) { clock().now = std::move(now); }
void setTimeZone(std::optional<QTimeZone> zone) { clock().zone = std::move(zone); }

// Any language other than "tr" is formatted as British English.
QString intlLocale() { return I18n::current() == QLatin1String("tr") ? QStringLiteral("tr_TR") : QStringLiteral("en_GB"); }

std::optional<QDateTime> parseDate(const DateValue &value)
{
    const QVariant &v = value.value();
    if (v.isNull())
        return std::nullopt;
    QDateTime moment;
    if (v.metaType().id() == QMetaType::QDateTime)
        moment = v.toDateTime();
    else
        moment = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    return toShownZone(moment);
}

QString fmtNumber(std::optional<double> value, int digits)
{
    // Infinities cannot be shown as a figure either.
    if (!value || !std::isfinite(*value))
        return absent;
    digits = std::max(0, digits);
    const QLocale loc = locale();
    QString text = loc.toString(*value, 'f', digits);
    // Digits is a maximum: with 2, 2.50 becomes "2.5" and 3.00 becomes "3". Without decimals
    // nothing may be trimmed, or 100 would lose its zeros.
    if (digits > 0) {
        const QString point = loc.decimalPoint();
        if (text.contains(point)) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(point))
                text.chop(point.size());
        }
    }
    return text;
}

QString fmtPct(std::optional<double> value)
{
    if (!value || std::isnan(*value))
        return absent;
    // The value is already in percent: 12.34 gives "+12.3%". A negative number brings its own
    // sign, and zero has none.
    const QString sign = *value > 0 ? QStringLiteral("+") : QString();
    return sign + fmtNumber(value, 1) + QLatin1Char('%');
}

QString fmtDate(const DateValue &value, DateOptions options)
{
    const auto moment = parseDate(value);
    if (!moment)
        return absent;
    // Qt writes a lone "y" as a letter; "yyyy" is the full year.
    QString pattern = QStringLiteral("d ") + (options.longMonth ? QStringLiteral("MMMM") : QStringLiteral("MMM"));
    if (options.year)
        pattern += QStringLiteral(" yyyy");
    if (options.time)
        pattern += QStringLiteral(" HH:mm");
    return locale().toString(*moment, pattern);
}

QString fmtWeekdayDayMonth(const DateValue &value)
{
    const auto moment = parseDate(value);
    if (!moment)
        return absent;
    // The locales' own forms of this date (their CLDR patterns); Qt formats by pattern only.
    const QString pattern = intlLocale() == QLatin1String("tr_TR") ? QStringLiteral("d MMMM dddd") : QStringLiteral("dddd d MMMM");
    return locale().toString(*moment, pattern);
}

QString fmtTime(const DateValue &value)
{
    const auto moment = parseDate(value);
    return moment ? locale().toString(*moment, QStringLiteral("HH:mm")) : absent;
}

QString fmtAgo(const DateValue &value)
{
    const auto moment = parseDate(value);
    if (!moment)
        return absent;
    // A moment in the future gives a negative count, which the first branch shows as now.
    const qint64 s = moment->msecsTo(now()) / 1000; // truncated toward zero
    // Branches are chosen by whole seconds, then the unit is rounded: 90 s reads as 2 minutes.
    // From 2592000 s, 30 full days, the date is shown instead.
    const auto n = [s](double unit) { return static_cast<qint64>(std::llround(double(s) / unit)); };
    if (s < 60)
        return i18n::tr(QStringLiteral("ago.now"));
    if (s < 3600)
        return i18n::tr(QStringLiteral("ago.minutes"), {{QStringLiteral("n"), n(60)}});
    if (s < 86400)
        return i18n::tr(QStringLiteral("ago.hours"), {{QStringLiteral("n"), n(3600)}});
    if (s > 2591999)
        return fmtDate(value);
    return i18n::tr(QStringLiteral("ago.days"), {{QStringLiteral("n"), n(86400)}});
}

Tone scoreTone(std::optional<double> score)
{
    // NaN fails both comparisons below and would otherwise come out as danger. The bounds are
    // inclusive: 80 is success, 79.9 and 50 are warning, 49.9 is danger.
    if (!score || std::isnan(*score))
        return Tone::neutral;
    if (*score >= 80)
        return Tone::success;
    if (*score >= 50)
        return Tone::warning;
    return Tone::danger;
}

} // namespace qm::format
