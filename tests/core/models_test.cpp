#include "test_main.h"
#include "core/api/models.h"
#include <QJsonDocument>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace qm;
using namespace qm::models;

namespace {

QJsonObject obj(const char *json)
{
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture %s: %s", json, qPrintable(error.errorString()));
    return doc.object();
}

QString num(double d)
{
    if (std::isnan(d))
        return QStringLiteral("nan");
    return QString::number(d, 'g', 17);
}

template <class T>
QString opt(const std::optional<T> &v, QString (*show)(const T &))
{
    return v ? show(*v) : QStringLiteral("none");
}

QString compact(const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

// Runs one reader on {"v": …} and renders its result as text.
QString read(const QString &reader, const QJsonObject &o)
{
    const QString k = QStringLiteral("v");
    if (reader == "js")
        return js(o, k);
    if (reader == "jsn")
        return opt<QString>(jsn(o, k), [](const QString &s) { return "'" + s + "'"; });
    if (reader == "jn")
        return opt<double>(jn(o, k), [](const double &d) { return num(d); });
    if (reader == "jd")
        return opt<double>(jd(o, k), [](const double &d) { return num(d); });
    if (reader == "ji")
        return QString::number(ji(o, k));
    if (reader == "jin")
        return opt<qint64>(jin(o, k), [](const qint64 &i) { return QString::number(i); });
    if (reader == "jb")
        return jb(o, k) ? "true" : "false";
    if (reader == "jm")
        return opt<QJsonObject>(jm(o, k), [](const QJsonObject &m) { return compact(m); });
    if (reader == "jmo")
        return compact(jmo(o, k));
    if (reader == "jl") {
        QStringList parts;
        for (const auto &m : jl(o, k))
            parts << compact(m);
        return "[" + parts.join(",") + "]";
    }
    if (reader == "jls")
        return "[" + jls(o, k).join("|") + "]";
    if (reader == "jln") {
        QStringList parts;
        for (double d : jln(o, k))
            parts << num(d);
        return "[" + parts.join("|") + "]";
    }
    if (reader == "jcounts") {
        QStringList parts;
        const Counts c = jcounts(o, k);
        for (auto it = c.begin(); it != c.end(); ++it)
            parts << it.key() + "=" + QString::number(it.value());
        return "{" + parts.join(",") + "}";
    }
    qFatal("unknown reader");
}

const QString kMax = QString::number(std::numeric_limits<qint64>::max());
const QString kMin = QString::number(std::numeric_limits<qint64>::min());

} // namespace

class ModelsTest : public QObject {
    Q_OBJECT
private slots:
    void readers_data();
    void readers();
    void absentKey();
    void decodeJson_data();
    void decodeJson();
    void wholeValues();
    void canWriteRole_data();
    void canWriteRole();
    void accountViews();
    void siteViews();
    void overviewViews();
    void workViews();
    void siteDataViews();
    void gettersAcrossDocuments();
};

void ModelsTest::readers_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("value"); // the JSON of "v"
    QTest::addColumn<QString>("expected");
    const auto row = [](const char *name, const char *reader, const char *value, const QString &expected) {
        QTest::newRow(name) << QString(reader) << QString(value) << expected;
    };
    row("js text", "js", "\"a\"", "a");
    row("js integer", "js", "5", "5");
    row("js real", "js", "2.5", "2.5");
    row("js bool", "js", "false", "false");
    row("js null", "js", "null", "");
    row("js object", "js", "{\"a\":1}", "{\"a\":1}");
    row("jsn null", "jsn", "null", "none");
    row("jsn empty text", "jsn", "\"\"", "''");
    row("jsn number", "jsn", "12", "'12'");

    row("jn decimal text", "jn", "\"3.5\"", "3.5");
    row("jn padded text", "jn", "\" 42 \"", "42");
    row("jn exponent text", "jn", "\"-2.5e3\"", "-2500");
    row("jn empty text", "jn", "\"\"", "none");
    row("jn hex text", "jn", "\"0x10\"", "none");
    row("jn comma text", "jn", "\"1,5\"", "none");
    row("jn word", "jn", "\"abc\"", "none");
    row("jn false", "jn", "false", "none");
    row("jn object", "jn", "{}", "none");
    row("jn number", "jn", "-7.25", "-7.25");
    row("jn nan text", "jn", "\"nan\"", "nan");
    row("jn overflowing text", "jn", "\"1e400\"", "inf");
    row("jd text", "jd", "\"0.25\"", "0.25");
    row("jd list", "jd", "[1]", "none");

    row("ji text", "ji", "\"12\"", "12");
    row("ji real", "ji", "12.9", "12");
    row("ji negative real", "ji", "-3.7", "-3");
    row("ji decimal text", "ji", "\"-3.7\"", "-3");
    row("ji word", "ji", "\"x\"", "0");
    row("ji true", "ji", "true", "0");
    row("ji null", "ji", "null", "0");
    row("ji exact big integer", "ji", "9007199254740993", "9007199254740993");
    row("ji exact big text", "ji", "\"9007199254740993\"", "9007199254740993");
    row("ji NaN text", "ji", "\"NaN\"", "0");
    row("ji inf text", "ji", "\"inf\"", "0");
    row("ji -inf text", "ji", "\"-inf\"", "0");
    row("ji huge real", "ji", "1e300", kMax);
    row("ji huge negative real", "ji", "-1e300", kMin);
    row("ji just beyond range", "ji", "9223372036854775808", kMax);
    row("ji overflowing text", "ji", "\"1e400\"", kMax);
    row("ji overflowing negative text", "ji", "\"-1e400\"", kMin);
    row("ji long digit text", "ji", "\"99999999999999999999\"", kMax);
    row("ji int64 max text", "ji", "\"9223372036854775807\"", kMax);
    row("jin real", "jin", "1200.7", "1200");
    row("jin word", "jin", "\"abc\"", "none");
    row("jin NaN text", "jin", "\"NaN\"", "none");
    row("jin inf text", "jin", "\"inf\"", "none");
    row("jin huge real", "jin", "-1e300", kMin);
    row("jin false", "jin", "false", "none");

    row("jb true", "jb", "true", "true");
    row("jb text true", "jb", "\"true\"", "false");
    row("jb one", "jb", "1", "false");
    row("jm object", "jm", "{\"a\":1}", "{\"a\":1}");
    row("jm list", "jm", "[]", "none");
    row("jm text", "jm", "\"{}\"", "none");
    row("jmo list", "jmo", "[{\"a\":1}]", "{}");
    row("jl mixed", "jl", "[1, {\"a\": 1}, \"x\", {\"b\": 2}, null]", "[{\"a\":1},{\"b\":2}]");
    row("jl object", "jl", "{\"a\": {}}", "[]");
    row("jls mixed", "jls", "[\"a\", 2, true, null]", "[a|2|true|]");
    row("jls text", "jls", "\"a\"", "[]");
    row("jln mixed", "jln", "[1, \"2\", 3.5, null]", "[1|3.5]");
    row("jln object", "jln", "{}", "[]");
    row("jcounts mixed", "jcounts", "{\"critical\": 3, \"serious\": \"2\", \"info\": 1.9, \"x\": \"n/a\"}",
        "{critical=3,info=1,serious=2,x=0}");
    row("jcounts odd values", "jcounts", "{\"a\": \"1.5\", \"b\": true, \"c\": null, \"d\": -2.9, \"e\": \" 4 \"}",
        "{a=0,b=0,c=0,d=-2,e=4}");
    row("jcounts beyond range", "jcounts", "{\"a\": 1e300, \"b\": -1e300, \"c\": \"99999999999999999999\"}",
        "{a=" + kMax + ",b=" + kMin + ",c=0}");
    row("jcounts list", "jcounts", "[1, 2]", "{}");
}

void ModelsTest::readers()
{
    QFETCH(QString, reader);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    const QJsonObject o = obj(QByteArray("{\"v\": " + value.toUtf8() + "}").constData());
    QCOMPARE(read(reader, o), expected);
}

void ModelsTest::absentKey()
{
    const QJsonObject empty;
    const QStringList readers{"js", "jsn", "jn", "jd", "ji", "jin", "jb", "jm", "jmo", "jl", "jls", "jln", "jcounts"};
    const QStringList defaults{"", "none", "none", "none", "0", "none", "false", "none", "{}", "[]", "[]", "[]", "{}"};
    for (int i = 0; i < readers.size(); ++i)
        QCOMPARE(read(readers[i], empty), defaults[i]);
}

void ModelsTest::decodeJson_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("number") << QByteArray("5") << true << QJsonValue(5);
    QTest::newRow("padded number") << QByteArray(" 7 \n") << true << QJsonValue(7);
    QTest::newRow("text") << QByteArray("\"x\"") << true << QJsonValue("x");
    QTest::newRow("null") << QByteArray("null") << true << QJsonValue(QJsonValue::Null);
    QTest::newRow("object") << QByteArray("{\"a\":1}") << true << QJsonValue(QJsonObject{{"a", 1}});
    QTest::newRow("list") << QByteArray("[1]") << true << QJsonValue(QJsonArray{1});
    QTest::newRow("empty") << QByteArray("") << false << QJsonValue();
    QTest::newRow("two values") << QByteArray("1,2") << false << QJsonValue();
    QTest::newRow("escaping the wrapper") << QByteArray("1],[2") << false << QJsonValue();
    QTest::newRow("cut off") << QByteArray("{\"a\":") << false << QJsonValue();
    QTest::newRow("not json") << QByteArray("ok") << false << QJsonValue();
}

void ModelsTest::decodeJson()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, decodes);
    QFETCH(QJsonValue, value);
    const auto decoded = models::decodeJson(text);
    QCOMPARE(decoded.has_value(), decodes);
    if (decodes)
        QCOMPARE(*decoded, value);
}

void ModelsTest::wholeValues()
{
    QCOMPARE(asJson(QJsonValue(QJsonObject{{"a", 1}})), (QJsonObject{{"a", 1}}));
    QCOMPARE(asJson(QJsonValue(QJsonArray{1})), QJsonObject());
    QCOMPARE(asJson(QJsonValue("x")), QJsonObject());
    QCOMPARE(asJson(QJsonValue()), QJsonObject());
    const QJsonArray mixed{1, QJsonObject{{"a", 1}}, "x", QJsonObject{{"b", 2}}};
    QCOMPARE(asList(QJsonValue(mixed)), (QList<QJsonObject>{QJsonObject{{"a", 1}}, QJsonObject{{"b", 2}}}));
    QCOMPARE(asList(QJsonValue(QJsonObject{{"a", 1}})), QList<QJsonObject>());
    QCOMPARE(asList(QJsonValue(QJsonValue::Null)), QList<QJsonObject>());
}

void ModelsTest::canWriteRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("writes");
    QTest::newRow("owner") << "owner" << true;
    QTest::newRow("admin") << "admin" << true;
    QTest::newRow("member") << "member" << true;
    QTest::newRow("capitalised") << "Owner" << false;
    QTest::newRow("viewer") << "viewer" << false;
    QTest::newRow("padded") << " member" << false;
    QTest::newRow("empty") << "" << false;
}

void ModelsTest::canWriteRole()
{
    QFETCH(QString, role);
    QFETCH(bool, writes);
    QCOMPARE(models::canWriteRole(role), writes);
}

void ModelsTest::accountViews()
{
    const SessionResult session(obj(R"({"accessToken": "a1", "refreshToken": 7,
        "user": {"email": "e@x.test", "name": "", "image": null, "emailVerified": true, "hasPassword": "true"},
        "org": {"id": "o1", "name": "Acme", "plan": "pro", "role": "owner"},
        "orgs": [{"id": "o1"}, 3, {"id": "o2"}]})"));
    QCOMPARE(session.accessToken(), "a1");
    QCOMPARE(session.refreshToken(), "7");
    const MeUser user = session.user();
    QCOMPARE(user.email(), "e@x.test");
    QCOMPARE(user.name(), std::optional<QString>(""));
    QCOMPARE(user.displayName(), "e@x.test"); // an empty name falls back to the address
    QCOMPARE(user.image(), std::nullopt);
    QVERIFY(user.emailVerified());
    QVERIFY(!user.hasPassword());
    QCOMPARE(MeUser(obj(R"({"name": "Ada", "email": "a@x.test"})")).displayName(), "Ada");
    QCOMPARE(MeUser(QJsonObject()).displayName(), "");
    const OrgSummary org = session.org();
    QCOMPARE(org.id(), "o1");
    QCOMPARE(org.name(), "Acme");
    QCOMPARE(org.plan(), "pro");
    QCOMPARE(org.role(), "owner");
    QCOMPARE(session.orgs().size(), 2);
    QCOMPARE(session.orgs().at(1).id(), "o2");
    QCOMPARE(SessionResult(QJsonObject()).user().json(), QJsonObject());

    const Me me(obj(R"({"unread": "4", "pending": {"total": 5, "workspace": 1, "content": 2.8, "social": "x"}})"));
    QCOMPARE(me.unread(), 4);
    QCOMPARE(me.pending().total(), 5);
    QCOMPARE(me.pending().workspace(), 1);
    QCOMPARE(me.pending().content(), 2);
    QCOMPARE(me.pending().social(), 0);
    QCOMPARE(Me(obj(R"({"pending": []})")).pending().total(), 0);

    QCOMPARE(Member(obj(R"({"joinedAt": "2024-01-02"})")).joinedAt(), "2024-01-02");

    const SessionDto s(obj(R"({"deviceName": "Desk", "platform": "windows", "current": true, "ip": null,
        "appVersion": "1.3.2", "lastUsedAt": "2024-05-01T10:00:00Z"})"));
    QCOMPARE(s.deviceName(), std::optional<QString>("Desk"));
    QCOMPARE(s.platform(), "windows");
    QVERIFY(s.current());
    QCOMPARE(s.ip(), std::nullopt);
    QCOMPARE(s.appVersion(), std::optional<QString>("1.3.2"));
    QCOMPARE(s.lastUsedAt(), "2024-05-01T10:00:00Z");
    QCOMPARE(DeviceDto(obj(R"({"sessionId": 12})")).sessionId(), std::optional<QString>("12"));

    const PushPrefsResult push(obj(R"({"prefs": {"events": ["crawl", 1], "quietFrom": "22:00", "quietTo": null}})"));
    QVERIFY(push.prefs().enabled());
    QCOMPARE(push.prefs().events(), (QStringList{"crawl", "1"}));
    QCOMPARE(push.prefs().quietFrom(), std::optional<QString>("22:00"));
    QCOMPARE(push.prefs().quietTo(), std::nullopt);
    QVERIFY(PushPrefs(obj(R"({"enabled": null})")).enabled());
    QVERIFY(PushPrefs(obj(R"({"enabled": 0})")).enabled());
    QVERIFY(!PushPrefs(obj(R"({"enabled": false})")).enabled());

    const DeletePreview preview(obj(R"({"graceDays": 30, "soleOwnerOrgs": [{"id": "o1"}, "o2"]})"));
    QCOMPARE(preview.graceDays(), 30);
    QCOMPARE(preview.soleOwnerOrgs().size(), 1);

    const Billing billing(obj(R"({"rows": [{"k": 1}], "features": {"ai": true}, "period": "month",
        "expiresAt": null, "expired": "false"})"));
    QCOMPARE(billing.rows().size(), 1);
    QCOMPARE(billing.features(), (QJsonObject{{"ai", true}}));
    QCOMPARE(billing.period(), std::optional<QString>("month"));
    QCOMPARE(billing.expiresAt(), std::nullopt);
    QVERIFY(!billing.expired());

    const MobileConfig config(obj(R"({"maintenance": {"enabled": true, "message": "Back soon"},
        "support": {"email": "help@x.test"}, "minVersion": {"windows": "1.4"}, "storeUrls": {"windows": "https://x.test/dl"}})"));
    QVERIFY(config.maintenance());
    QCOMPARE(config.maintenanceMessage(), "Back soon");
    QCOMPARE(config.supportEmail(), "help@x.test");
    QCOMPARE(config.minVersion(), std::optional<QString>("1.4"));
    QCOMPARE(config.storeUrl(), std::optional<QString>("https://x.test/dl"));
    const MobileConfig odd(obj(R"({"maintenance": {"enabled": "true"}, "minVersion": "1.4", "support": []})"));
    QVERIFY(!odd.maintenance());
    QCOMPARE(odd.minVersion(), std::nullopt);
    QCOMPARE(odd.supportEmail(), "");
    QCOMPARE(odd.storeUrl(), std::nullopt);
}

void ModelsTest::siteViews()
{
    const SiteListItem item(obj(R"({"id": "s1", "name": "Shop", "domain": "shop.test", "healthScore": "81.5",
        "lastCrawlAt": null, "uptime": "up", "gsc": true, "ga4": false, "gbp": 1, "repo": true})"));
    QCOMPARE(item.id(), "s1");
    QCOMPARE(item.name(), "Shop");
    QCOMPARE(item.domain(), "shop.test");
    QCOMPARE(item.healthScore(), std::optional<double>(81.5));
    QCOMPARE(item.lastCrawlAt(), std::nullopt);
    QCOMPARE(item.uptime(), std::optional<QString>("up"));
    QVERIFY(item.gsc());
    QVERIFY(!item.ga4());
    QVERIFY(!item.gbp());
    QVERIFY(item.repo());

    const SiteDetail site(obj(R"({"pages": 120, "trackedKeywords": "15", "pendingTasks": null,
        "issueTotals": {"critical": 2, "warning": "5"}, "content": {"draft": 3},
        "issues": [{"code": "missing-title", "title": "Missing title", "hint": "Add one", "severity": "critical", "count": 4}, "x"],
        "scoreHistory": [{"score": 70}, 1], "index": {"counts": {"indexed": 100, "excluded": "7"}},
        "integrations": {"pixel": true, "pixelLastSeenAt": "2024-05-01", "llmsTxt": false, "indexnow": true,
                         "repo": "acme/shop", "contentChannel": null},
        "uptime": {"status": "down", "uptime30d": "0.995"}, "lastCrawl": {"pages": 118}, "runningCrawl": null})"));
    QCOMPARE(site.pages(), 120);
    QCOMPARE(site.trackedKeywords(), 15);
    QCOMPARE(site.pendingTasks(), 0);
    QCOMPARE(site.issueTotals(), (Counts{{"critical", 2}, {"warning", 5}}));
    QCOMPARE(site.content(), (Counts{{"draft", 3}}));
    QCOMPARE(site.issues().size(), 1);
    const IssueGroup issue = site.issues().first();
    QCOMPARE(issue.code(), "missing-title");
    QCOMPARE(issue.title(), "Missing title");
    QCOMPARE(issue.hint(), "Add one");
    QCOMPARE(issue.severity(), "critical");
    QCOMPARE(issue.count(), 4);
    QCOMPARE(site.scoreHistory().size(), 1);
    QCOMPARE(site.index().counts(), (Counts{{"excluded", 7}, {"indexed", 100}}));
    const SiteIntegrations integrations = site.integrations();
    QVERIFY(integrations.pixel());
    QCOMPARE(integrations.pixelLastSeenAt(), std::optional<QString>("2024-05-01"));
    QVERIFY(!integrations.llmsTxt());
    QVERIFY(integrations.indexnow());
    QCOMPARE(integrations.repo(), std::optional<QString>("acme/shop"));
    QCOMPARE(integrations.contentChannel(), std::nullopt);
    QVERIFY(site.uptime().has_value());
    QCOMPARE(site.uptime()->status(), std::optional<QString>("down"));
    QCOMPARE(site.uptime()->uptime30d(), std::optional<double>(0.995));
    QCOMPARE(site.lastCrawlPages(), std::optional<qint64>(118));
    QCOMPARE(site.runningCrawl(), std::nullopt);
    QVERIFY(SiteDetail(obj(R"({"runningCrawl": {"id": 1}})")).runningCrawl().has_value());

    QCOMPARE(SiteDetail(obj(R"({"lastCrawl": {}})")).lastCrawlPages(), std::optional<qint64>(0));
    QCOMPARE(SiteDetail(QJsonObject()).lastCrawlPages(), std::nullopt);
    QCOMPARE(SiteDetail(obj(R"({"uptime": "up"})")).uptime().has_value(), false);
    QCOMPARE(SiteDetail(obj(R"({"integrations": 5})")).integrations().pixel(), false);
}

void ModelsTest::overviewViews()
{
    const Overview overview(obj(R"({"sites": 3, "avgHealth": 77.5, "affectedPages": "40",
        "issueTotals": {"critical": 1}, "leadsNew7d": 2, "monitors": {"total": 4, "down": "2"},
        "traffic": {"clicks": 900, "clicksDelta": -4.5, "sparks": [3, null, "4", 5]},
        "topIssues": [{"title": "Slow", "severity": "warning", "count": 9, "sites": 2}],
        "attention": [{"title": "Down", "severity": "critical", "createdAt": "2024-05-01T08:00:00Z",
                       "href": "/sites/abcdef12", "body": null}, []]})"));
    QCOMPARE(overview.sites(), 3);
    QCOMPARE(overview.avgHealth(), std::optional<double>(77.5));
    QCOMPARE(overview.affectedPages(), 40);
    QCOMPARE(overview.issueTotals(), (Counts{{"critical", 1}}));
    QCOMPARE(overview.leadsNew7d(), 2);
    QCOMPARE(overview.monitorsTotal(), 4);
    QCOMPARE(overview.monitorsDown(), 2);
    QVERIFY(overview.traffic().has_value());
    QCOMPARE(overview.traffic()->clicks(), 900);
    QCOMPARE(overview.traffic()->clicksDelta(), std::optional<double>(-4.5));
    QCOMPARE(overview.traffic()->sparks(), (QList<double>{3, 5}));
    QCOMPARE(overview.topIssues().size(), 1);
    const TopIssue top = overview.topIssues().first();
    QCOMPARE(top.title(), "Slow");
    QCOMPARE(top.severity(), "warning");
    QCOMPARE(top.count(), 9);
    QCOMPARE(top.sites(), 2);
    QCOMPARE(overview.attention().size(), 1);
    const AttentionItem attention = overview.attention().first();
    QCOMPARE(attention.title(), "Down");
    QCOMPARE(attention.severity(), "critical");
    QCOMPARE(attention.createdAt(), "2024-05-01T08:00:00Z");
    QCOMPARE(attention.href(), std::optional<QString>("/sites/abcdef12"));
    QCOMPARE(attention.body(), std::nullopt);
    QCOMPARE(Overview(obj(R"({"monitors": []})")).monitorsDown(), 0);
    QCOMPARE(Overview(obj(R"({"traffic": []})")).traffic().has_value(), false);

    const NotificationsResult notes(obj(R"({"items": [
        {"id": 1, "event": "crawl.done", "title": "Crawl done", "body": "ok", "href": null, "readAt": ""},
        {"id": "n2", "readAt": null}, {"id": "n3"}, "x"]})"));
    const QList<Notif> items = notes.items();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0].id(), "1");
    QCOMPARE(items[0].event(), "crawl.done");
    QCOMPARE(items[0].title(), "Crawl done");
    QCOMPARE(items[0].body(), std::optional<QString>("ok"));
    QCOMPARE(items[0].href(), std::nullopt);
    QCOMPARE(items[0].readAt(), std::optional<QString>(""));
    QVERIFY(!items[0].unread()); // any value, the empty text too, means read
    QVERIFY(items[1].unread());
    QVERIFY(items[2].unread());
}

void ModelsTest::workViews()
{
    const TasksResult tasks(obj(R"({
        "tasks": [{"group": "seo", "impact": "3", "site": "Shop", "workspace": "W", "dueAt": "2024-06-01", "description": null}],
        "content": [{"siteId": "s1", "type": "blog", "status": "draft", "error": null, "excerpt": "Hi",
                     "metaDescription": "Meta", "targetKeywords": ["a", "b"], "wordCount": 1200.7,
                     "eeat": {"score": "72"}, "scheduledFor": "2024-06-02", "publishedUrl": null, "prUrl": "https://x.test/pr/1"}],
        "social": [{"kind": "post", "text": "Hello", "account": "@acme", "imageUrl": null, "permalink": "https://x.test/p",
                    "createdAt": "2024-05-01", "scheduledAt": null, "publishedAt": "2024-05-02"}, 1]})"));
    const TaskItem task = tasks.tasks().first();
    QCOMPARE(task.group(), "seo");
    QCOMPARE(task.impact(), 3);
    QCOMPARE(task.site(), "Shop");
    QCOMPARE(task.workspace(), "W");
    QCOMPARE(task.dueAt(), "2024-06-01");
    QCOMPARE(task.description(), std::nullopt);
    const ContentItem content = tasks.content().first();
    QCOMPARE(content.siteId(), std::optional<QString>("s1"));
    QCOMPARE(content.type(), "blog");
    QCOMPARE(content.status(), "draft");
    QCOMPARE(content.error(), std::nullopt);
    QCOMPARE(content.excerpt(), std::optional<QString>("Hi"));
    QCOMPARE(content.metaDescription(), std::optional<QString>("Meta"));
    QCOMPARE(content.targetKeywords(), (QStringList{"a", "b"}));
    QCOMPARE(content.wordCount(), std::optional<qint64>(1200));
    QCOMPARE(content.eeatScore(), std::optional<double>(72));
    QCOMPARE(content.scheduledFor(), std::optional<QString>("2024-06-02"));
    QCOMPARE(content.publishedUrl(), std::nullopt);
    QCOMPARE(content.prUrl(), std::optional<QString>("https://x.test/pr/1"));
    QCOMPARE(ContentItem(obj(R"({"eeat": 80})")).eeatScore(), std::nullopt);
    QCOMPARE(ContentItem(obj(R"({"wordCount": "abc"})")).wordCount(), std::nullopt);
    QCOMPARE(tasks.social().size(), 1);
    const SocialPost post = tasks.social().first();
    QCOMPARE(post.kind(), "post");
    QCOMPARE(post.text(), "Hello");
    QCOMPARE(post.account(), std::optional<QString>("@acme"));
    QCOMPARE(post.imageUrl(), std::nullopt);
    QCOMPARE(post.permalink(), std::optional<QString>("https://x.test/p"));
    QCOMPARE(post.createdAt(), "2024-05-01");
    QCOMPARE(post.scheduledAt(), std::nullopt);
    QCOMPARE(post.publishedAt(), std::optional<QString>("2024-05-02"));

    const Lead lead(obj(R"({"query": "dentist", "status": "new", "address": "Main St", "phone": null,
        "email": "d@x.test", "website": "https://d.test", "notes": "", "rating": "4.5", "reviews": 12.9,
        "siteScore": 61, "siteStatus": "ok"})"));
    QCOMPARE(lead.query(), "dentist");
    QCOMPARE(lead.status(), "new");
    QCOMPARE(lead.address(), std::optional<QString>("Main St"));
    QCOMPARE(lead.phone(), std::nullopt);
    QCOMPARE(lead.email(), std::optional<QString>("d@x.test"));
    QCOMPARE(lead.website(), std::optional<QString>("https://d.test"));
    QCOMPARE(lead.notes(), std::optional<QString>(""));
    QCOMPARE(lead.rating(), std::optional<double>(4.5));
    QCOMPARE(lead.reviews(), std::optional<qint64>(12));
    QCOMPARE(lead.siteScore(), std::optional<double>(61));
    QCOMPARE(lead.siteStatus(), std::optional<QString>("ok"));

    const Report report(obj(R"({"siteId": null, "days": "30"})"));
    QCOMPARE(report.siteId(), std::nullopt);
    QCOMPARE(report.days(), 30);
}

void ModelsTest::siteDataViews()
{
    const IssueDetail issue(obj(R"({"hint": "Fix it", "count": 2, "urls": [{"url": "/a"}, "/b"], "ignored": 5})"));
    QCOMPARE(issue.hint(), "Fix it");
    QCOMPARE(issue.count(), 2);
    QCOMPARE(issue.urls().size(), 1);
    QCOMPARE(issue.ignored().size(), 0);

    const KeywordsResult keywords(obj(R"({"avgPosition": 12.5, "buckets": {"top3": 2, "top10": "5"},
        "keywords": [{"keyword": "shoes", "position": 3, "best": "2", "change": -1, "volume": 900, "kd": null,
                      "aiOverview": true, "aiCited": "yes"}]})"));
    QCOMPARE(keywords.avgPosition(), std::optional<double>(12.5));
    QCOMPARE(keywords.buckets(), (Counts{{"top10", 5}, {"top3", 2}}));
    const KeywordRow row = keywords.keywords().first();
    QCOMPARE(row.keyword(), "shoes");
    QCOMPARE(row.position(), std::optional<double>(3));
    QCOMPARE(row.best(), std::optional<double>(2));
    QCOMPARE(row.change(), std::optional<double>(-1));
    QCOMPARE(row.volume(), std::optional<double>(900));
    QCOMPARE(row.kd(), std::nullopt);
    QVERIFY(row.aiOverview());
    QVERIFY(!row.aiCited());

    const KeywordHistory history(obj(R"({"keyword": {"keyword": "shoes"}, "history": [{"p": 3}], "top": [{}, 2]})"));
    QCOMPARE(history.keyword(), (QJsonObject{{"keyword", "shoes"}}));
    QCOMPARE(history.history().size(), 1);
    QCOMPARE(history.top().size(), 1);

    const Traffic traffic(obj(R"({"gsc": {"clicks": 1}, "ga4": null, "queries": [{"q": "a"}]})"));
    QCOMPARE(traffic.gsc(), (QJsonObject{{"clicks", 1}}));
    QCOMPARE(traffic.ga4(), QJsonObject());
    QCOMPARE(traffic.queries().size(), 1);

    const Geo geo(obj(R"({"byProvider": {"chatgpt": 3}, "topDomains": [{"d": "a.test"}]})"));
    QCOMPARE(geo.byProvider(), (QJsonObject{{"chatgpt", 3}}));
    QCOMPARE(geo.topDomains().size(), 1);

    const Local local(obj(R"({"linked": true, "location": "Istanbul", "stats": {"views": 4}, "reviews": [{}], "syncedAt": null})"));
    QVERIFY(local.linked());
    QCOMPARE(local.location(), std::optional<QString>("Istanbul"));
    QCOMPARE(local.stats(), std::optional<QJsonObject>(QJsonObject{{"views", 4}}));
    QCOMPARE(local.reviews().size(), 1);
    QCOMPARE(local.syncedAt(), std::nullopt);

    const Uptime uptime(obj(R"({"url": "https://shop.test", "uptime": 0.999, "avgMs": "230", "sslExpiresAt": "2025-01-01",
        "daily": [{"d": 1}], "incidents": []})"));
    QCOMPARE(uptime.url(), "https://shop.test");
    QCOMPARE(uptime.uptime(), std::optional<double>(0.999));
    QCOMPARE(uptime.avgMs(), std::optional<double>(230));
    QCOMPARE(uptime.sslExpiresAt(), std::optional<QString>("2025-01-01"));
    QCOMPARE(uptime.daily().size(), 1);
    QCOMPARE(uptime.incidents().size(), 0);

    const IndexStatus index(obj(R"({"canonicalMismatch": 3.9, "lastCheckedAt": "2024-05-01", "dropped": [{"url": "/x"}]})"));
    QCOMPARE(index.canonicalMismatch(), 3);
    QCOMPARE(index.lastCheckedAt(), std::optional<QString>("2024-05-01"));
    QCOMPARE(index.dropped().size(), 1);

    const ChangeEvent change(obj(R"({"kind": "title", "url": "/a", "createdAt": "2024-05-01", "before": "Old", "after": null})"));
    QCOMPARE(change.kind(), "title");
    QCOMPARE(change.url(), "/a");
    QCOMPARE(change.createdAt(), "2024-05-01");
    QCOMPARE(change.before(), std::optional<QString>("Old"));
    QCOMPARE(change.after(), std::nullopt);
}

void ModelsTest::gettersAcrossDocuments()
{
    // Screens read one document with another view's getter: a lead's time, a member's name.
    const QJsonObject lead = obj(R"({"name": "Dent Co", "createdAt": "2024-05-03"})");
    QCOMPARE(AttentionItem(lead).createdAt(), "2024-05-03");
    QCOMPARE(OrgSummary(lead).name(), "Dent Co");
    const QJsonObject member = obj(R"({"name": "Ada", "email": "a@x.test", "role": "admin", "joinedAt": "2024-01-01"})");
    QCOMPARE(MeUser(member).name(), std::optional<QString>("Ada"));
    QCOMPARE(OrgSummary(member).role(), "admin");
    const QJsonObject siteDoc = obj(R"({"id": "s1", "name": "Shop", "healthScore": 90, "affectedPages": 12})");
    QCOMPARE(SiteListItem(siteDoc).healthScore(), std::optional<double>(90));
    QCOMPARE(Overview(siteDoc).affectedPages(), 12);
}

QM_TEST_GUILESS_MAIN(ModelsTest)
#include "models_test.moc"
