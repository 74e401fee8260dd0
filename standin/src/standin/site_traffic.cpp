/*
 * Turns a site's base numbers into daily search and analytics figures, each day scaled by a factor
 * hashed from the site id and the day's distance from today. traffic() hands the same period to
 * gsc() and ga4(), which both walk twice that many days: the older half only feeds the comparison,
 * the newer half gives the totals and the series. keywordHistory() works apart from them, going
 * back twelve weeks from a keyword row's own position. Nothing is kept between calls, and the
 * dates come from the fixture clock in State.
 */
#include "standin/site_traffic.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <cmath>

namespace qm::standin::traffic {

namespace {

// A stable value in [-1, 1] for a site and a day.
double wobble(const QString &siteId, int day, int salt)
{
    // The first digest byte, 0 to 255, maps linearly onto the range: 0 gives -1 and 255 gives 1.
    // Multiplying the day by 31 keeps the seeds apart while salts stay below 31: day 1 with salt 2
    // gives 33, which no other day reaches with such a salt. Each figure has its own salt so that
    // they don't all move together.
    const auto digest = QCryptographicHash::hash((siteId + QString::number(day * 31 + salt)).toUtf8(), QCryptographicHash::Sha1);
    const quint8 b = static_cast<quint8>(digest.at(0));
    return b / 127.5 - 1.0;
}

double factor(const QString &siteId, int daysAgo, int salt)
{
    // Counts back from today without looking at the date: 3 and 4 days ago give 5 and 6 and so
    // form the weekend, as when today is a Tuesday.
    const int weekday = (daysAgo + 2) % 7; // fewer visits at the weekend
    const double weekend = weekday >= 5 ? 0.78 : 1.0;
    // Growth towards today: 1.18 for today, 1.0 at 90 days ago, 0.82 at 180. The cap holds older
    // days at 0.82, so a long period can't push the factor below zero.
    const double trend = 1.0 + 0.002 * (90 - qMin(daysAgo, 180));
    return weekend * trend * (1.0 + 0.12 * wobble(siteId, daysAgo, salt));
}

// Change in percent with one decimal: 110 after 90 gives 222.2, rounded to 222, so 22.2. An empty
// earlier period gives 0 instead of a division by zero.
double delta(double now, double before) { return before > 0 ? std::round((now - before) / before * 1000) / 10 : 0; }

double round1(double v) { return std::round(v * 10) / 10; }

QString dayText(const State &state, int daysAgo) { return state.fixtureTime().addDays(-daysAgo).date().toString(Qt::ISODate); }

QJsonObject gsc(const State &state, const QString &siteId, const QJsonObject &base, int days)
{
    // An unlinked site answers with the flag alone, so readers must check it before using the
    // other members.
    if (!base.value("linked").toBool())
        return {{"linked", false}};
    // The base figures are per day, not per period. Missing impressions follow the clicks, at 30
    // for each click.
    const double clicksPerDay = base.value("clicks").toDouble(40);
    const double impressionsPerDay = base.value("impressions").toDouble(clicksPerDay * 30);
    const double position = base.value("position").toDouble(18);
    double clicks = 0, impressions = 0, positionSum = 0, prevClicks = 0, prevImpressions = 0, prevPosition = 0;
    QJsonArray series, clickSparks, impressionSparks;
    // Oldest day first, so the series comes out in date order. With 28 days, 55 to 28 days ago are
    // the earlier period and 27 to 0 the current one.
    for (int ago = 2 * days - 1; ago >= 0; --ago) {
        // Rounded per day before adding, so the totals equal the sum of the series shown.
        const double c = std::round(clicksPerDay * factor(siteId, ago, 1));
        const double i = std::round(impressionsPerDay * factor(siteId, ago, 2));
        // The last term makes older days rank slightly worse, by 5.5 percent at 55 days ago, so
        // the position tends to improve towards today.
        const double p = round1(position * (1.0 + 0.05 * wobble(siteId, ago, 3)) * (1.0 + 0.001 * ago));
        if (ago >= days) {
            prevClicks += c;
            prevImpressions += i;
            prevPosition += p;
            continue;
        }
        clicks += c;
        impressions += i;
        positionSum += p;
        series.append(QJsonObject{
            {"date", dayText(state, ago)}, {"clicks", c}, {"impressions", i}, {"ctr", i > 0 ? round1(c / i * 100) : 0}, {"position", p}});
        // The sparks cover the last 14 days at most; a shorter period gives fewer points.
        if (ago < 14) {
            clickSparks.append(c);
            impressionSparks.append(i);
        }
    }
    // Taken from the period totals, so busy days weigh more than they would in a mean of the daily
    // rates.
    const double ctr = impressions > 0 ? clicks / impressions * 100 : 0;
    const double prevCtr = prevImpressions > 0 ? prevClicks / prevImpressions * 100 : 0;
    // The position change compares the two sums directly: both halves have the same number of
    // days, so the division would cancel out. A negative value there means a better rank. The mean
    // position divides by days, which therefore has to be above zero.
    return {{"linked", true},
            {"lastSyncAt", base.value("lastSyncAt").toString(state.fixtureAt(-3 * 3600))},
            {"kpis",
             QJsonObject{{"clicks", clicks},
                         {"clicksDelta", delta(clicks, prevClicks)},
                         {"impressions", impressions},
                         {"impressionsDelta", delta(impressions, prevImpressions)},
                         {"ctr", round1(ctr)},
                         {"ctrDelta", delta(ctr, prevCtr)},
                         {"position", round1(positionSum / days)},
                         {"positionDelta", delta(positionSum, prevPosition)},
                         {"sparks", QJsonObject{{"clicks", clickSparks}, {"impressions", impressionSparks}}}}},
            {"series", series}};
}

QJsonObject ga4(const State &state, const QString &siteId, const QJsonObject &base, int days)
{
    if (!base.value("linked").toBool())
        return {{"linked", false}};
    const double perDay = base.value("sessions").toDouble(120);
    const double share = base.value("organicShare").toDouble(0.55);
    const double eventsPerDay = base.value("keyEvents").toDouble(4);
    double sessions = 0, organic = 0, events = 0, prevSessions = 0, prevOrganic = 0;
    QJsonArray series;
    for (int ago = 2 * days - 1; ago >= 0; --ago) {
        const double s = std::round(perDay * factor(siteId, ago, 4));
        // Taken from the sessions already rounded for that day, so the organic count follows the
        // same weekends and trend, with a swing of its own of up to 8 percent.
        const double o = std::round(s * share * (1.0 + 0.08 * wobble(siteId, ago, 5)));
        if (ago >= days) {
            prevSessions += s;
            prevOrganic += o;
            continue;
        }
        sessions += s;
        organic += o;
        // Key events are added up for the current period only, as the reply has no change figure
        // for them.
        events += std::round(eventsPerDay * factor(siteId, ago, 6));
        series.append(QJsonObject{{"date", dayText(state, ago)}, {"sessions", s}, {"organicSessions", o}});
    }
    QJsonArray landing;
    for (const auto &l : base.value("landing").toArray()) {
        auto row = l.toObject();
        // A landing page's share is applied to the organic total of the whole period, then dropped
        // from the row because it is only an input. A row without a share gets a tenth.
        row.insert("organicSessions", std::round(organic * row.value("share").toDouble(0.1)));
        row.remove("share");
        landing.append(row);
    }
    return {{"linked", true},
            {"sessions", sessions},
            {"sessionsDelta", delta(sessions, prevSessions)},
            {"organicSessions", organic},
            {"organicDelta", delta(organic, prevOrganic)},
            {"keyEvents", events},
            {"series", series},
            {"landing", landing}};
}

} // namespace

QJsonObject traffic(const State &state, const QString &siteId, const QJsonObject &base, int days)
{
    // The query rows hold figures for 28 days, unlike the daily bases above: 40 clicks become 10
    // for a 7-day period.
    const double scale = days / 28.0;
    QJsonArray queries;
    for (const auto &q : base.value("queries").toArray()) {
        auto row = q.toObject();
        row.insert("clicks", std::round(row.value("clicks").toDouble() * scale));
        row.insert("impressions", std::round(row.value("impressions").toDouble() * scale));
        queries.append(row);
    }
    // The queries belong to the search data, so they are left empty when that is not linked, even
    // if the base has rows.
    return {{"days", days},
            {"gsc", gsc(state, siteId, base.value("gsc").toObject(), days)},
            {"ga4", ga4(state, siteId, base.value("ga4").toObject(), days)},
            {"queries", base.value("gsc").toObject().value("linked").toBool() ? queries : QJsonArray{}}};
}

namespace {
// The page that ranks for a tracked keyword: the one the keyword row names, else the home page.
QJsonValue rankedUrl(const QJsonObject &row)
{
    const QString url = row.value("url").toString();
    return url.isEmpty() ? QStringLiteral("/") : url;
}
} // namespace

QJsonObject keywordHistory(const State &state, const QString &siteId, const QJsonObject &row)
{
    // Joined with the site id so that the same keyword id on two sites gets different histories.
    const QString id = siteId + row.value("id").toString();
    const double position = row.value("position").toDouble(0);
    const double change = row.value("change").toDouble(0);
    const double best = qMax(1.0, row.value("best").toDouble(1));
    // The keyword list's own figures: the last week ranks at the row's position, the week
    // before at position + change (a rise of `change` places), and earlier weeks go on the
    // same way, never better than the row's best.
    const auto weekPosition = [&](int week) {
        if (week == 0)
            return position;
        const double step = change > 0 ? 1 : change < 0 ? -1 : 0;
        // Weeks before the last two move on by 0.2 to 1 place per week in the direction of the
        // change. At position 8 with change 3, week 5 starts from 11 and adds 1 to 4 places,
        // giving 12 to 15.
        const double drift = week == 1 ? 0 : step * std::round((week - 1) * (0.6 + 0.4 * wobble(id, week, 7)));
        // A keyword without change still moves by up to one place in weeks 2 to 10, while both
        // ends of the history stay at its position.
        const double flat = change == 0 && week > 1 && week < 11 ? std::round(wobble(id, week, 7)) : 0;
        // A smaller number is a better rank, so the maximum is what stops a week from beating the
        // best.
        return qMax(best, position + change + drift + flat);
    };
    QJsonArray history;
    for (int week = 11; week >= 0; --week) {
        // A position of 0 or none means the keyword doesn't rank: all its weeks get a null
        // position and URL.
        const double p = position > 0 ? weekPosition(week) : 0;
        history.append(QJsonObject{{"date", dayText(state, week * 7)},
                                   {"position", p > 0 ? QJsonValue(p) : QJsonValue(QJsonValue::Null)},
                                   {"url", p > 0 ? rankedUrl(row) : QJsonValue(QJsonValue::Null)},
                                   {"aiOverview", row.value("aiOverview").toBool() && week < 4},
                                   {"aiCited", row.value("aiCited").toBool() && week < 2}});
    }
    static const char *rivals[] = {"wikipedia.org", "hepsiburada.com", "sahibinden.com", "eksisozluk.com",
                                   "trendyol.com",  "medium.com",      "youtube.com",    "reddit.com"};
    QJsonArray top;
    for (int rank = 1; rank <= 10; ++rank) {
        // Eight names fill ten ranks, so ranks 9 and 10 repeat 1 and 2. The length of the id
        // shifts the starting name.
        const QString domain = QString::fromLatin1(rivals[(rank + id.size()) % 8]);
        top.append(QJsonObject{{"rank", rank}, {"domain", domain}, {"url", QStringLiteral("https://%1/").arg(domain)}});
    }
    return {{"keyword",
             QJsonObject{{"id", row.value("id")},
                         {"keyword", row.value("keyword")},
                         {"volume", row.value("volume")},
                         {"kd", row.value("kd")},
                         {"intent", row.value("intent").toString(QStringLiteral("informational"))}}},
            {"history", history},
            {"top", top}};
}

} // namespace qm::standin::traffic
