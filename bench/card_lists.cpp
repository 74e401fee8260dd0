/*
 * Builds card rows as JSON from the row number alone, with no clock or random source, so the same
 * list and count give the same document on each call. documentOf picks a builder per row, and
 * textsOf later reads the rows back by the keys those builders wrote, so a key renamed in a
 * builder must be renamed there too. The list name selects the branch in both and in pathOf, so
 * one list needs the same name throughout. Row numbers count from 0; a negative one would index
 * outside the word tables.
 */
#include "card_lists.h"
#include <QJsonArray>
#include <QJsonObject>

namespace bench::cards {

namespace {

const char *const kCardWords[] = {"Anadolu", "Ege",     "Boğaziçi", "Kuzey",   "Güney", "Yıldız", "Deniz",  "Lale",  "Çınar", "Şafak",
                                  "Mavi",    "Bereket", "Atlas",    "Göktürk", "Pembe", "Zeytin", "Kervan", "Pınar", "Ören",  "Toros"};
const char *const kCardKinds[] = {"Lojistik",          "Otel",      "Klinik",   "Hukuk Bürosu", "Yazılım", "Fırın",
                                  "Mimarlık Stüdyosu", "Veteriner", "Restoran", "Kooperatifi"};

// The divisors here and in kind() are the lengths of the two tables and must follow them. As 10
// divides 20, a word and kind taken from the same i repeat as a pair after 20 rows.
QString word(int i) { return QString::fromUtf8(kCardWords[i % 20]); }
QString kind(int i) { return QString::fromUtf8(kCardKinds[i % 10]); }

// Day i of a calendar of 12 months of 28 days from 2001 on.
QString dayOf(int i)
{
    // 336 is 12 x 28, and every real month has 28 days, so each date is valid. Day 400 gives year
    // 2001 + 1, month 1 + 14 % 12 = 3 and day 1 + 8 = 9: 2002-03-09.
    return QStringLiteral("%1-%2-%3")
        .arg(2001 + i / 336)
        .arg(1 + (i / 28) % 12, 2, 10, QLatin1Char('0'))
        .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
}

// An absent value keeps its key, with null. The caller builds the value in either case, since
// arguments are evaluated before the call.
QJsonValue orNull(bool present, const QJsonValue &v) { return present ? v : QJsonValue(QJsonValue::Null); }

// Dividing by 3 puts neighbouring rows on one site: rows 3, 4 and 5 share site_b1. The name and
// siteId use the same quotient, so they stay matched.
QJsonObject todoTask(int i)
{
    static const char *const groups[] = {"technical", "content", "speed", "local"};
    return {{"id", QStringLiteral("tsk_b%1").arg(i)},
            {"title", QStringLiteral("%1: %2 sayfasındaki %3 kırık bağlantıyı düzeltin").arg(word(i), kind(i)).arg(2 + i % 40)},
            {"status", i % 3 == 0 ? "proposed" : "awaiting_approval"},
            {"group", groups[i % 4]},
            {"impact", 1 + i % 5},
            {"site", QStringLiteral("%1 %2").arg(word(i / 3), kind(i / 3))},
            {"siteId", QStringLiteral("site_b%1").arg(i / 3)},
            {"workspace", "Anadolu Dijital Ajans"},
            {"dueAt", dayOf(i) + QStringLiteral("T09:30:00Z")},
            {"description",
             orNull(i % 4 != 1,
                    QStringLiteral("404 veren sayfalara giden bağlantıları değiştirin ya da kaldırın; liste "
                                   "sorunun içinde (%1).")
                        .arg(i))},
            {"createdAt", dayOf(i + 3) + QStringLiteral("T09:30:00Z")}};
}

// documentOf calls this for rows ending in 8, so the kind is the same each time and the word
// alternates between two; the id still differs. Word counts run from 800 to 2799: row 58 gives 800
// + 2146 % 2000 = 946.
QJsonObject todoContent(int i)
{
    return {{"id", QStringLiteral("cnt_b%1").arg(i)},
            {"title", QStringLiteral("%1 %2 için rehber yazısı").arg(word(i), kind(i))},
            {"type", "blog_post"},
            {"status", "review"},
            {"wordCount", 800 + (i * 37) % 2000},
            {"eeat", QJsonObject{{"score", 50 + i % 50}}},
            {"siteId", QStringLiteral("site_b%1").arg(i / 3)},
            {"site", QStringLiteral("%1 %2").arg(word(i / 3), kind(i / 3))},
            {"createdAt", dayOf(i) + QStringLiteral("T09:30:00Z")}};
}

// For the to-do tab each post awaits review; otherwise the status cycles by row.
QJsonObject socialPost(int i, bool forTodo)
{
    static const char *const kinds[] = {"instagram_image", "facebook_post", "linkedin_post", "x_post"};
    static const char *const statuses[] = {"review", "scheduled", "published", "approved", "failed", "review"};
    const QString status = forTodo ? QStringLiteral("review") : QString::fromLatin1(statuses[i % 6]);
    const bool scheduled = status != QLatin1String("published") && i % 2 == 0;
    // Three posts a day.
    const QString day = dayOf(i / 3);
    // The three strings go in with one arg call, so a percent sign inside a value would not be
    // taken for a placeholder.
    QString text = QStringLiteral("%1 %2: kış kampanyamız başladı ☕️ #istanbul #%3").arg(word(i), kind(i), word(i + 1).toLower());
    if (i % 3 == 0)
        text += QStringLiteral(" Yorumlar neden bu kadar önemli? Üç ipucu ve bir örnek; ayrıntılar profildeki bağlantıda.");
    return {{"id", QStringLiteral("soc_b%1").arg(i)},
            {"kind", kinds[i % 4]},
            {"account", QStringLiteral("@%1%2").arg(word(i).toLower()).arg(i % 7)},
            {"text", text},
            {"status", status},
            {"scheduledAt", orNull(scheduled, day + QStringLiteral("T12:30:00Z"))},
            {"publishedAt", orNull(status == QLatin1String("published"), day + QStringLiteral("T08:00:00Z"))},
            {"imageUrl", QJsonValue(QJsonValue::Null)},
            {"permalink", orNull(status == QLatin1String("published"), QStringLiteral("https://social.example/p/%1").arg(i))},
            {"error", orNull(status == QLatin1String("failed"), QStringLiteral("Hesabın erişim izni süresi doldu."))},
            {"createdAt", day + QStringLiteral("T07:30:00Z")}};
}

// The kind advances once per 20 words, so names stay distinct for 200 rows: row 25 takes word 5
// and kind 1.
QJsonObject lead(int i)
{
    // The order matters: index 1 is no_site, and the tests on i % 4 below give those rows neither
    // a score nor a website.
    static const char *const siteStatuses[] = {"slow", "no_site", "no_ssl", "ok"};
    const bool phone = i % 5 != 3;
    return {{"id", QStringLiteral("lead_b%1").arg(i)},
            {"name", QStringLiteral("%1 %2").arg(word(i), kind(i / 20))},
            {"query", QStringLiteral("%1 %2").arg(kind(i).toLower(), word(i / 7).toLower())},
            {"status", "new"},
            {"rating", orNull(i % 6 != 0, 3.0 + (i % 20) / 10.0)},
            {"reviews", 1 + (i * 13) % 400},
            {"siteScore", orNull(i % 4 != 1, (i * 7) % 100)},
            {"siteStatus", siteStatuses[i % 4]},
            {"address", orNull(i % 7 != 0, QStringLiteral("%1 Mah. %2. Sk. %3, Kadıköy").arg(word(i)).arg(1 + i % 400).arg(1 + i % 60))},
            {"phone", orNull(phone, QStringLiteral("+90 216 555 %1 %2").arg(10 + i % 90).arg(10 + (i / 90) % 90))},
            {"email", orNull(i % 3 == 0, QStringLiteral("info@lead%1.example").arg(i))},
            {"website", orNull(i % 4 == 0 || i % 4 == 2, QStringLiteral("lead%1.example").arg(i))},
            {"notes", QJsonValue(QJsonValue::Null)},
            {"createdAt", dayOf(i) + QStringLiteral("T11:54:00Z")}};
}

} // namespace

bool isCardList(const QString &list)
{
    // Exact, case-sensitive match. The functions below do not check the name themselves.
    return list == QLatin1String("todo") || list == QLatin1String("social") || list == QLatin1String("leads");
}

QString pathOf(const QString &list)
{
    if (list == QLatin1String("todo"))
        return QStringLiteral("tasks?status=pending");
    if (list == QLatin1String("social"))
        return QStringLiteral("social/posts");
    // Any other name also ends here, so check with isCardList first.
    return QStringLiteral("leads?status=new");
}

// The to-do tab holds tasks, a content draft in every tenth row and a post in every tenth.
QJsonValue documentOf(const QString &list, int n)
{
    // For the to-do tab n is the total over the three arrays: 10 rows make 8 tasks, 1 draft and 1
    // post. Ids keep the overall row number, so the tasks skip 8 and 9.
    QJsonArray rows, content, social;
    for (int i = 0; i < n; ++i) {
        if (list == QLatin1String("social"))
            rows.append(socialPost(i, false));
        else if (list == QLatin1String("leads"))
            rows.append(lead(i));
        else if (i % 10 == 8)
            content.append(todoContent(i));
        else if (i % 10 == 9)
            social.append(socialPost(i, true));
        else
            rows.append(todoTask(i));
    }
    // The three keys are present even when n is 0, with empty arrays.
    if (list == QLatin1String("todo"))
        return QJsonObject{{"tasks", rows}, {"content", content}, {"social", social}};
    return rows;
}

QStringList textsOf(const QString &list, const QJsonValue &doc)
{
    QStringList out;
    // A missing or non-string field reads as empty text, but the row still yields a line, so lines
    // and rows stay equal in number.
    const auto add = [&out](const QJsonArray &rows, const char *a, const char *b) {
        for (const QJsonValue &v : rows)
            out << v.toObject().value(QLatin1String(a)).toString() + QStringLiteral(" · ")
                    + v.toObject().value(QLatin1String(b)).toString();
    };
    // Lines follow the arrays, not the row numbers: the tasks come first, then the drafts, then
    // the posts.
    if (list == QLatin1String("todo")) {
        const QJsonObject o = doc.toObject();
        add(o.value("tasks").toArray(), "title", "site");
        add(o.value("content").toArray(), "title", "site");
        add(o.value("social").toArray(), "kind", "text");
    } else if (list == QLatin1String("social")) {
        add(doc.toArray(), "status", "text");
    } else {
        add(doc.toArray(), "name", "query");
    }
    return out;
}

} // namespace bench::cards
