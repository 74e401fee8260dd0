/*
 * Checks how numbers, percentages, dates, relative times and score tones are turned into text and
 * colours, mostly in Turkish and English. The tests mostly come in pairs: a _data function fills
 * rows with an input and the expected results, and the function of the same name runs once per
 * row. Clock, zone and language are settings of the whole process. The clock and the bundle
 * directory are set once before the first test, the language by each test that depends on it, and
 * an injected zone is dropped after every test.
 */
#include "test_main.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/theme.h"
#include "task_wait.h"
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace qm;
using namespace qm::format;

// Formats in both languages. The process runs with TZ=Europe/Istanbul (UTC+3, no DST);
// the clock is pinned per test. The relative-time texts come from a small bundle of the
// test's own, so the expected texts do not follow the wording of the real bundles.
class FormatTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void intlLocale();
    void fmtNumber_data();
    void fmtNumber();
    void fmtPct_data();
    void fmtPct();
    void parseDate_data();
    void parseDate();
    void fmtDate_data();
    void fmtDate();
    void injectedZone();
    void datePatterns_data();
    void datePatterns();
    void fmtAgo_data();
    void fmtAgo();
    void scoreTone_data();
    void scoreTone();
    void toneColours_data();
    void toneColours();

private:
    // Switching the language is asynchronous, so this waits for it. Formatting before it has ended
    // could still give the previous language.
    void useLanguage(const QString &code) { qmtest::wait(I18n::use(code)); }
    // Holds the two bundles and is deleted with the test object, so it lasts as long as any test
    // may switch the language.
    QTemporaryDir m_dir;
};

namespace {
// Noon UTC, which is 15:00 in the zone of the run. All relative times are counted back from here.
const QDateTime kNow = QDateTime::fromString(QStringLiteral("2024-05-10T12:00:00Z"), Qt::ISODate);
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Returns nothing because QVERIFY leaves a function with a bare return. The file is closed, and
// its text written out, when f goes out of scope.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}
} // namespace

void FormatTest::initTestCase()
{
    // Only the keys for relative times are needed, with {{n}} marking where the count goes. Month
    // and weekday names come from the locale and not from a bundle.
    writeFile(m_dir.filePath("tr.json"), R"({"ago": {"now": "az önce", "minutes": "{{n}} dk", "hours": "{{n}} sa", "days": "{{n}} gün"}})");
    writeFile(m_dir.filePath("en.json"), R"({"ago": {"now": "just now", "minutes": "{{n}} min", "hours": "{{n}} h", "days": "{{n}} d"}})");
    I18n::resetForTesting();
    I18n::setBundleDir(m_dir.path());
    format::setClock([] { return kNow; });
}

// Runs after every test and row. Without it, the New York zone set by injectedZone would still
// apply to the date patterns that run after it.
void FormatTest::cleanup() { format::setTimeZone(std::nullopt); }

void FormatTest::intlLocale()
{
    useLanguage("tr");
    QCOMPARE(format::intlLocale(), "tr_TR");
    useLanguage("en");
    QCOMPARE(format::intlLocale(), "en_GB");
    // There is no bundle for this code either; the locale must still be the English one.
    useLanguage("de"); // any other code
    QCOMPARE(format::intlLocale(), "en_GB");
}

void FormatTest::fmtNumber_data()
{
    QTest::addColumn<std::optional<double>>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("tr");
    QTest::addColumn<QString>("en");
    // Digits are an upper limit, not a fixed width: 3.456 with two digits gives 3.46, but 7.0 with
    // one gives 7 and 2.5 with three gives 2.5.
    const auto row = [](const char *name, std::optional<double> v, int digits, const char *tr, const char *en) {
        QTest::newRow(name) << v << digits << QString::fromUtf8(tr) << QString::fromUtf8(en);
    };
    row("none", std::nullopt, 0, "—", "—");
    row("NaN", kNaN, 2, "—", "—");
    row("infinity", kInf, 0, "—", "—");
    row("zero", 0.0, 0, "0", "0");
    row("grouping", 1234567.0, 0, "1.234.567", "1,234,567");
    row("two digits", 3.456, 2, "3,46", "3.46");
    row("one digit", 12.34, 1, "12,3", "12.3");
    row("trailing zeros dropped", 7.0, 1, "7", "7");
    row("partly dropped", 2.5, 3, "2,5", "2.5");
    // Rounding has to come before grouping: 999.5 becomes 1000, and only then is there a thousand
    // to separate.
    row("rounds up to a thousand", 999.5, 0, "1.000", "1,000");
    row("negative", -1234.5, 1, "-1.234,5", "-1,234.5");
    row("small", 0.05, 2, "0,05", "0.05");
    row("grouped with fraction", 9876.54321, 2, "9.876,54", "9,876.54");
    row("negative digits count as none", 4.6, -1, "5", "5");
}

void FormatTest::fmtNumber()
{
    // QFETCH needs exactly the type that addColumn was given. A plain double here would stop the
    // test at run time, not when compiling.
    QFETCH(std::optional<double>, value);
    QFETCH(int, digits);
    QFETCH(QString, tr);
    QFETCH(QString, en);
    // Both languages are checked in one row, so a locale remembered from before the switch would
    // show up as a wrong separator.
    useLanguage("tr");
    QCOMPARE(format::fmtNumber(value, digits), tr);
    useLanguage("en");
    QCOMPARE(format::fmtNumber(value, digits), en);
}

void FormatTest::fmtPct_data()
{
    QTest::addColumn<std::optional<double>>("value");
    QTest::addColumn<QString>("tr");
    QTest::addColumn<QString>("en");
    QTest::newRow("none") << std::optional<double>() << "—"
                          << "—";
    QTest::newRow("NaN") << std::optional<double>(kNaN) << "—"
                         << "—";
    // At most one decimal is kept, so 12.345 gives 12.3. Only the plus sign is added to a value;
    // the minus of a negative one is already part of the number.
    QTest::newRow("positive") << std::optional<double>(12.345) << "+12,3%"
                              << "+12.3%";
    QTest::newRow("negative") << std::optional<double>(-4) << "-4%"
                              << "-4%";
    QTest::newRow("zero has no sign") << std::optional<double>(0) << "0%"
                                      << "0%";
    // The sign follows the value, not its rounded text.
    QTest::newRow("tiny positive") << std::optional<double>(0.04) << "+0%"
                                   << "+0%";
    // 1500.25 lies exactly halfway between two results and is expected to go up to 1500.3, not to
    // the even digit below.
    QTest::newRow("grouped") << std::optional<double>(1500.25) << "+1.500,3%"
                             << "+1,500.3%";
}

void FormatTest::fmtPct()
{
    QFETCH(std::optional<double>, value);
    QFETCH(QString, tr);
    QFETCH(QString, en);
    useLanguage("tr");
    QCOMPARE(format::fmtPct(value), tr);
    useLanguage("en");
    QCOMPARE(format::fmtPct(value), en);
}

void FormatTest::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("local"); // ISO text of the local result, "" for none
    // 21:30 UTC is 00:30 in UTC+3, so the day changes as well.
    QTest::newRow("utc") << "2024-05-01T21:30:00Z"
                         << "2024-05-02T00:30:00";
    // 10:00 at +02:00 is 08:00 UTC and so 11:00 local. The quarter of a second does not appear in
    // the compared text.
    QTest::newRow("offset") << "2024-05-01T10:00:00.250+02:00"
                            << "2024-05-01T11:00:00";
    QTest::newRow("no zone is local") << "2024-05-01T10:00:00"
                                      << "2024-05-01T10:00:00";
    // A date alone means midnight in the local zone. Read as UTC it would come out as 03:00.
    QTest::newRow("date only") << "2024-05-01"
                               << "2024-05-01T00:00:00";
    QTest::newRow("long fraction") << "2024-05-01T10:00:00.123456Z"
                                   << "2024-05-01T13:00:00";
    QTest::newRow("garbage") << "yesterday"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
    // A bare number must not be taken for a year or a timestamp.
    QTest::newRow("a number's text") << "5"
                                     << "";
}

void FormatTest::parseDate()
{
    QFETCH(QString, text);
    QFETCH(QString, local);
    const auto parsed = format::parseDate(text);
    // Checked first, so that a text which should have been refused fails here, before the result
    // is looked into.
    QCOMPARE(parsed.has_value(), !local.isEmpty());
    if (parsed)
        QCOMPARE(parsed->toString(Qt::ISODate).left(19), local);
}

void FormatTest::fmtDate_data()
{
    // One type takes every form a date arrives in: the rows pass a text, an optional text, a JSON
    // value and a QDateTime.
    QTest::addColumn<format::DateValue>("value");
    QTest::addColumn<bool>("longMonth");
    QTest::addColumn<bool>("time");
    QTest::addColumn<bool>("year");
    QTest::addColumn<QString>("tr");
    QTest::addColumn<QString>("en");
    // Late evening of 1 May in UTC, but already 2 May at 00:30 local. The expected "2 May"
    // therefore also proves that the local day is shown.
    const format::DateValue evening(QStringLiteral("2024-05-01T21:30:00Z"));
    QTest::newRow("default") << evening << false << false << false << "2 May"
                             << "2 May";
    // English writes this month the same in short and long form, so only the Turkish column, May
    // against Mayıs, shows the option at work.
    QTest::newRow("long month") << evening << true << false << false << "2 Mayıs"
                                << "2 May";
    QTest::newRow("year") << format::DateValue(QStringLiteral("2024-01-05T09:00:00Z")) << false << false << true << "5 Oca 2024"
                          << "5 Jan 2024";
    QTest::newRow("all three: year before time")
        << format::DateValue(QStringLiteral("2024-09-14T06:05:00Z")) << true << true << true << "14 Eylül 2024 09:05"
        << "14 September 2024 09:05";
    QTest::newRow("time, 24-hour") << format::DateValue(QStringLiteral("2024-02-03T20:15:00Z")) << false << true << false << "3 Şub 23:15"
                                   << "3 Feb 23:15";
    QTest::newRow("unparsable") << format::DateValue(QStringLiteral("soon")) << false << false << false << "—"
                                << "—";
    QTest::newRow("none") << format::DateValue(std::optional<QString>()) << false << false << false << "—"
                          << "—";
    QTest::newRow("json null") << format::DateValue(QJsonValue(QJsonValue::Null)) << false << false << false << "—"
                               << "—";
    // 23:00 UTC on the last day of 2023 is 02:00 on 1 January 2024 local, so day, month and year
    // all change together.
    QTest::newRow("date-time value") << format::DateValue(QDateTime(QDate(2023, 12, 31), QTime(23, 0), QTimeZone::utc())) << false << false
                                     << true << "1 Oca 2024"
                                     << "1 Jan 2024";
}

void FormatTest::fmtDate()
{
    QFETCH(format::DateValue, value);
    QFETCH(bool, longMonth);
    QFETCH(bool, time);
    QFETCH(bool, year);
    QFETCH(QString, tr);
    QFETCH(QString, en);
    // Filled by position: long month, time, year. All three are bools, so a different order in the
    // struct would still compile and swap their meaning.
    const format::DateOptions options{longMonth, time, year};
    useLanguage("tr");
    QCOMPARE(format::fmtDate(value, options), tr);
    useLanguage("en");
    QCOMPARE(format::fmtDate(value, options), en);
}

// Every date pattern the screens print, in both locales (times shown in UTC+3).
void FormatTest::datePatterns_data()
{
    // A key for this test only. "weekday" and "time" choose a function of their own, and any other
    // text is translated into the options of fmtDate.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("tr");
    QTest::addColumn<QString>("en");
    QTest::newRow("weekday day month") << "weekday"
                                       << "2026-03-02T09:00:00Z"
                                       << "2 Mart Pazartesi"
                                       << "Monday 2 March";
    // 23:30 UTC on Sunday 1 March is 02:30 on Monday local, so the weekday has to follow the local
    // day too.
    QTest::newRow("weekday, local day") << "weekday"
                                        << "2026-03-01T23:30:00Z"
                                        << "2 Mart Pazartesi"
                                        << "Monday 2 March";
    QTest::newRow("weekday, Turkish letters") << "weekday"
                                              << "2026-08-29T10:00:00Z"
                                              << "29 Ağustos Cumartesi"
                                              << "Saturday 29 August";
    // A year and month without a day is refused, not filled up to the first of the month.
    QTest::newRow("weekday, not a date") << "weekday"
                                         << "2026-03"
                                         << "—"
                                         << "—";
    QTest::newRow("time") << "time"
                          << "2026-03-02T18:30:00Z"
                          << "21:30"
                          << "21:30";
    QTest::newRow("time, after midnight") << "time"
                                          << "2026-03-02T21:05:00Z"
                                          << "00:05"
                                          << "00:05";
    QTest::newRow("time, none") << "time"
                                << ""
                                << "—"
                                << "—";
    // British English shortens September to four letters, unlike the three of the Turkish name.
    QTest::newRow("day month") << "d MMM"
                               << "2026-09-14T06:05:00Z"
                               << "14 Eyl"
                               << "14 Sept";
    QTest::newRow("day long month") << "d MMMM"
                                    << "2026-06-01T06:05:00Z"
                                    << "1 Haziran"
                                    << "1 June";
    // 22:00 UTC on 31 December 2026 is 01:00 on 1 January 2027 local.
    QTest::newRow("day month year") << "d MMM y"
                                    << "2026-12-31T22:00:00Z"
                                    << "1 Oca 2027"
                                    << "1 Jan 2027";
    QTest::newRow("everything") << "d MMMM y HH:mm"
                                << "2026-02-03T20:15:00Z"
                                << "3 Şubat 2026 23:15"
                                << "3 February 2026 23:15";
}

void FormatTest::datePatterns()
{
    QFETCH(QString, pattern);
    QFETCH(QString, value);
    QFETCH(QString, tr);
    QFETCH(QString, en);
    const format::DateValue v(value);
    // Called once per language, so the text is made anew after each switch.
    const auto shown = [&] {
        if (pattern == QLatin1String("weekday"))
            return format::fmtWeekdayDayMonth(v);
        if (pattern == QLatin1String("time"))
            return format::fmtTime(v);
        // Reads the options from the letters: "d MMM y" gives short month, no time, year, while "d
        // MMMM y HH:mm" turns all three on.
        return format::fmtDate(v, {pattern.contains("MMMM"), pattern.contains("HH"), pattern.contains(" y")});
    };
    useLanguage("tr");
    QCOMPARE(shown(), tr);
    useLanguage("en");
    QCOMPARE(shown(), en);
}

void FormatTest::injectedZone()
{
    useLanguage("en");
    // A named zone and not a fixed offset, so summer time applies: in May New York is at UTC-4,
    // which the last check expects in seconds. cleanup() takes the zone away again.
    format::setTimeZone(QTimeZone("America/New_York"));
    // 01:30 UTC is still the evening before in New York.
    QCOMPARE(format::fmtDate(QStringLiteral("2024-05-02T01:30:00Z"), {.time = true}), "1 May 21:30");
    // A text without a zone is local time of the injected zone.
    QCOMPARE(format::parseDate(QStringLiteral("2024-05-01T10:00:00"))->offsetFromUtc(), -4 * 3600);
}

void FormatTest::fmtAgo_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("tr");
    QTest::addColumn<QString>("en");
    // The unit is chosen from the plain seconds: below 60 is now, below 3600 minutes, below 86400
    // hours, below 2592000 days, and from there on the date.
    QTest::newRow("59 s") << qint64(59) << "az önce"
                          << "just now";
    QTest::newRow("60 s") << qint64(60) << "1 dk"
                          << "1 min";
    QTest::newRow("89 s") << qint64(89) << "1 dk"
                          << "1 min";
    // 90 / 60 is 1.5 and goes up to 2, while 89 / 60 is about 1.48 and stays at 1.
    QTest::newRow("90 s rounds half up") << qint64(90) << "2 dk"
                                         << "2 min";
    // Rounding does not move a value into the next unit: 3599 seconds are 59.98 minutes, shown as
    // 60 minutes and not as 1 hour. The same goes for 24 hours one second short of a day.
    QTest::newRow("3599 s") << qint64(3599) << "60 dk"
                            << "60 min";
    QTest::newRow("3600 s") << qint64(3600) << "1 sa"
                            << "1 h";
    QTest::newRow("one second short of a day") << qint64(86399) << "24 sa"
                                               << "24 h";
    QTest::newRow("a day") << qint64(86400) << "1 gün"
                           << "1 d";
    QTest::newRow("2591999 s") << qint64(2591999) << "30 gün"
                               << "30 d";
    // 30 days before 12:00 UTC on 10 May: 15:00 local on 10 April.
    QTest::newRow("2592000 s: the date") << qint64(2592000) << "10 Nis"
                                         << "10 Apr";
    // A moment ahead of the clock, for example from a device whose time is slightly off, counts as
    // now and never gives a negative number.
    QTest::newRow("future") << qint64(-3600) << "az önce"
                            << "just now";
}

void FormatTest::fmtAgo()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, tr);
    QFETCH(QString, en);
    // Counted from the pinned clock, so the age is exact to the second. With the real time, rows
    // at a limit such as 59 or 3599 could tip over.
    const QString moment = kNow.addSecs(-secondsAgo).toString(Qt::ISODate);
    useLanguage("tr");
    QCOMPARE(format::fmtAgo(moment), tr);
    useLanguage("en");
    QCOMPARE(format::fmtAgo(moment), en);
    QCOMPARE(format::fmtAgo(QStringLiteral("not a date")), QStringLiteral(u"—"));
}

void FormatTest::scoreTone_data()
{
    QTest::addColumn<std::optional<double>>("score");
    QTest::addColumn<Tone>("tone");
    QTest::newRow("none") << std::optional<double>() << Tone::neutral;
    // NaN compares false with every limit, so a plain chain of comparisons could end in danger. It
    // is expected to count as no score.
    QTest::newRow("NaN") << std::optional<double>(kNaN) << Tone::neutral;
    QTest::newRow("100") << std::optional<double>(100) << Tone::success;
    // The lower limits belong to the better tone, 80 to success and 50 to warning. The score is
    // not rounded first, so 79.9 is still a warning and 49.99 already danger.
    QTest::newRow("80") << std::optional<double>(80) << Tone::success;
    QTest::newRow("79.9") << std::optional<double>(79.9) << Tone::warning;
    QTest::newRow("50") << std::optional<double>(50) << Tone::warning;
    QTest::newRow("49.99") << std::optional<double>(49.99) << Tone::danger;
    QTest::newRow("0") << std::optional<double>(0) << Tone::danger;
}

void FormatTest::scoreTone()
{
    QFETCH(std::optional<double>, score);
    QFETCH(Tone, tone);
    QCOMPARE(format::scoreTone(score), tone);
}

void FormatTest::toneColours_data()
{
    // Each tone has one colour per theme, written as #AARRGGBB. Info and cyan are separate tones
    // that share their colours in both themes.
    QTest::addColumn<Tone>("tone");
    QTest::addColumn<QString>("dark");
    QTest::addColumn<QString>("light");
    QTest::newRow("brand") << Tone::brand << "#ff3987e5"
                           << "#ff2a78d6";
    QTest::newRow("accent") << Tone::accent << "#ffc8ff3d"
                            << "#ff7cc400";
    QTest::newRow("success") << Tone::success << "#ff4ade80"
                             << "#ff0ca30c";
    QTest::newRow("warning") << Tone::warning << "#fffbbf24"
                             << "#ffd99a00";
    QTest::newRow("serious is orange") << Tone::serious << "#fffb923c"
                                       << "#ffec835a";
    QTest::newRow("danger") << Tone::danger << "#ffff5c7a"
                            << "#ffd03b3b";
    QTest::newRow("info is cyan") << Tone::info << "#ff22d3ee"
                                  << "#ff0891b2";
    QTest::newRow("neutral is muted text") << Tone::neutral << "#ff8b94a7"
                                           << "#ff5c6478";
    QTest::newRow("cyan") << Tone::cyan << "#ff22d3ee"
                          << "#ff0891b2";
    QTest::newRow("violet") << Tone::violet << "#ff8b5cf6"
                            << "#ff7c3aed";
    QTest::newRow("magenta") << Tone::magenta << "#ffec4899"
                             << "#ffdb2777";
}

void FormatTest::toneColours()
{
    QFETCH(Tone, tone);
    QFETCH(QString, dark);
    QFETCH(QString, light);
    // HexArgb puts the alpha value into the text, so a colour that lost its full opacity fails
    // here as well.
    QCOMPARE(toneColor(AppTheme::dark(), tone).name(QColor::HexArgb), dark);
    QCOMPARE(toneColor(AppTheme::light(), tone).name(QColor::HexArgb), light);
}

QM_TEST_GUILESS_MAIN(FormatTest)
#include "format_test.moc"
