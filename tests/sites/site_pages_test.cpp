// The read-only site data pages against the stand-in: AI visibility, local business,
// monitors and traffic, with the reply shapes their rules turn on.
#include "test_main.h"
#include "core/format.h"
#include "data_fixture.h"
#include "features/sites/geo_screen.h"
#include "features/sites/local_screen.h"
#include "features/sites/monitors_screen.h"
#include "features/sites/traffic_screen.h"
#include "ui/feedback/error_box.h"
#include "ui/icon.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/segmented.h"

using namespace qmtest;

namespace {

// Counts the icons in the whole subtree whose name is exactly "star"; icons with another name are
// left out, so the sum over all reviews can be compared with one number.
int filledStars(const QWidget *w)
{
    settle();
    int n = 0;
    for (auto *icon : w->findChildren<qm::ui::IconView *>())
        if (icon->icon().name == QLatin1String("star"))
            ++n;
    return n;
}

QJsonObject review(const char *extra) { return obj(extra); }

} // namespace

// Most tests here follow one path: serve() sets the reply for a path together with the provider
// that reads it, open() shows the screen and waits until it has loaded, and the helpers collect
// the tiles, texts and badges to compare. The path and the provider's arguments have to name the
// same site, and for traffic the same period, or the screen would load something other than the
// reply under test.
class SitePagesTest : public QObject {
    Q_OBJECT

    ScreenFixture fx;

    // Shows the screen and waits up to five seconds for the given condition. The condition must
    // become true only once the reply is on screen, because callers read the texts straight after
    // it; each page therefore passes the sign that suits it.
    template <class W>
    W *open(W *screen, const std::function<bool(const QWidget *)> &loaded)
    {
        fx.show(screen);
        QM_WAIT_OR_FAIL([&] { return loaded(screen); }, 5000);
        return screen;
    }

    static bool hasTiles(const QWidget *w) { return !tilesIn(w).isEmpty(); }
    static bool hasEmpty(const QWidget *w) { return w->findChild<qm::ui::EmptyState *>() != nullptr; }
    // For pages that end in either figures or an empty state. Waiting for tiles alone would time
    // out on the rows that expect none.
    static bool hasTilesOrEmpty(const QWidget *w) { return hasTiles(w) || hasEmpty(w); }

private Q_SLOTS:
    void initTestCase()
    {
        fx.start();
        // Fixes "now" at 12:40 UTC so that relative times can be compared as text: a sync at 10:40
        // reads "2 h ago" and a check at 11:40 reads "1 h ago".
        qm::format::setClock([] { return QDateTime::fromString(QStringLiteral("2026-12-15T12:40:00Z"), Qt::ISODate); });
    }

    void init()
    {
        fx.reset();
        fx.signIn(kEmail, kPassword);
    }

    void geo_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QStringList>("tiles"); // empty: the empty state
        QTest::addColumn<QStringList>("lines"); // texts that show
        QTest::addColumn<int>("domains");
        // Domains without any engine still give the empty state. "a.com" would not be counted by
        // the ".example" count in geo(), so it is the check on the "Most cited domains" heading
        // that proves the list stays away.
        QTest::newRow("no engines") << obj("{\"topDomains\":[{\"domain\":\"a.com\",\"n\":3}]}") << QStringList() << QStringList() << 0;
        // Having engines is not enough: with no runs in total the page is empty, even though one
        // engine reports two mentions.
        QTest::newRow("zero runs") << obj(
            "{\"byProvider\":{\"chat\":{\"runs\":0,\"mentions\":2},\"other\":{}},\"topDomains\":[{\"domain\":\"a.com\"}]}")
                                   << QStringList() << QStringList() << 0;
        // Rates are shares of the runs, rounded to whole percents: 3 / 7 = 42.9 gives 43%, and 1 /
        // 7 = 14.3 gives 14%.
        QTest::newRow("rates") << obj("{\"byProvider\":{\"chat\":{\"runs\":7,\"mentions\":3,\"cites\":1}}}")
                               << QStringList{"7", "43%", "14%"} << QStringList{"chat", "7 runs", "43% mentioned", "14% cited"} << 0;
        // Numbers sent as text count as numbers, and a rate is not capped: 18 / 12 gives 150%. The
        // idle engine keeps its row, and its zero runs give 0% instead of a division by zero.
        QTest::newRow("text runs and an idle engine")
            << obj("{\"byProvider\":{\"busy\":{\"runs\":\"12\",\"mentions\":18,\"cites\":\"6\"},\"idle\":{\"runs\":0}}}")
            << QStringList{"12", "150%", "50%"} << QStringList{"12 runs", "0 runs", "150% mentioned", "0% cited"} << 0;
        QJsonArray many;
        // The counts fall from 20 to 7, so the order by count is d0 to d13 and a limit of ten ends
        // at d9.
        for (int i = 0; i < 14; ++i)
            many.append(QJsonObject{{"domain", QStringLiteral("d%1.example").arg(i)}, {"n", 20 - i}});
        // Shown by count, not in the reply's order; the same counts keep that order.
        QTest::newRow("unordered domains")
            << QJsonObject{{"byProvider", obj("{\"e\":{\"runs\":4,\"mentions\":1}}")},
                           {"topDomains",
                            QJsonArray{QJsonObject{{"domain", "c.example"}, {"n", 15}}, QJsonObject{{"domain", "b.example"}},
                                       QJsonObject{{"domain", "a.example"}, {"n", 32}}, QJsonObject{{"domain", "d.example"}, {"n", "15"}}}}}
            << QStringList{"4", "25%", "0%"} << QStringList{"a.example", "c.example", "d.example", "b.example"} << 4;
        // Fourteen domains are sent and ten are shown: "d9.example" is the last one in, and geo()
        // checks that "d10.example" is out.
        QTest::newRow("many domains") << QJsonObject{{"byProvider", obj("{\"e\":{\"runs\":4,\"mentions\":1}}")}, {"topDomains", many}}
                                      << QStringList{"4", "25%", "0%"} << QStringList{"d9.example", "Most cited domains"} << 10;
    }

    void geo()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QStringList, tiles);
        QFETCH(QStringList, lines);
        QFETCH(int, domains);
        serve(fx, "sites/" + kSite + "/geo", reply, qm::providers::geoProvider(kSite));
        auto *screen = open(new qm::GeoScreen(kSite), hasTilesOrEmpty);
        QCOMPARE(tileValues(screen), tiles);
        const QStringList texts = textsIn(screen);
        // An empty tiles column stands for the empty state, and the check works both ways: figures
        // and the empty state never appear together.
        QCOMPARE(hasEmpty(screen), tiles.isEmpty());
        if (tiles.isEmpty())
            QVERIFY(!texts.contains("Most cited domains"));
        for (const QString &line : lines)
            QVERIFY2(texts.contains(line), qPrintable(line + " in " + texts.join('|')));
        // Domains are recognised by their ".example" ending, so the data rows must not use that
        // ending for anything else that shows on the page.
        int shown = 0;
        for (const QString &t : texts)
            shown += t.endsWith(".example");
        QCOMPARE(shown, domains);
        QVERIFY(!texts.contains("d10.example"));
        if (QTest::currentDataTag() == QByteArrayLiteral("unordered domains")) {
            // Only this row lists its domains completely and in order, so only here can the order
            // be compared. The counts are 32 for a, 15 for c, the text "15" for d and none for b:
            // c stays ahead of d because it came first in the reply, and b counts as zero and
            // comes last.
            QStringList order;
            for (const QString &t : texts)
                if (t.endsWith(".example"))
                    order << t;
            QCOMPARE(order, lines);
        }
    }

    // The engines as the service lists them, not sorted by name (the reply's own text,
    // since a QJsonObject would sort it).
    void geoEnginesKeepTheReplyOrder()
    {
        const QString body = QStringLiteral(R"({"ok":true,"data":{"byProvider":{"perplexity":{"runs":3},"chatgpt":{"runs":5},)"
                                            R"("Gemini":{"runs":1},"ai_overviews":{"runs":2}},"topDomains":[]}})");
        // The reply is passed as a string value holding the whole body, with its own "ok" and
        // "data", unlike the tests that pass just the data object.
        serve(fx, "sites/" + kSite + "/geo", QJsonValue(body), qm::providers::geoProvider(kSite));
        auto *screen = open(new qm::GeoScreen(kSite), hasTilesOrEmpty);
        const QStringList engines{"perplexity", "chatgpt", "Gemini", "ai_overviews"};
        QStringList shown;
        for (const QString &t : textsIn(screen))
            if (engines.contains(t))
                shown << t;
        // The expected order is not alphabetical in either case style, so sorting anywhere between
        // the reply and the page would show up here.
        QCOMPARE(shown, engines);
        // The first tile adds up the runs of all four engines: 3 + 5 + 1 + 2 = 11.
        QCOMPARE(tileValues(screen).value(0), QStringLiteral("11"));
    }

    // A reply that the other pages read (a raw line break inside a text, a name made of a
    // plain U+FEFF, which the reply reader cannot look up) shows here too, in its order.
    void geoReadsWhatOtherPagesRead()
    {
        const QString body = QStringLiteral("{\"ok\":true,\"data\":{\"note\":\"two\nlines\",\"byProvider\":{\"perplexity\":{\"runs\":3},"
                                            "\"\uFEFF\":{\"runs\":40},\"chatgpt\":{\"runs\":5}},\"topDomains\":[]}}");
        serve(fx, "sites/" + kSite + "/geo", QJsonValue(body), qm::providers::geoProvider(kSite));
        auto *screen = open(new qm::GeoScreen(kSite), hasTilesOrEmpty);
        // Tiles or an empty state already ended the wait; this makes sure that no error box stands
        // beside them.
        QVERIFY(!screen->findChild<qm::ui::ErrorBox *>());
        QStringList shown;
        for (const QString &t : textsIn(screen))
            if (t == QLatin1String("perplexity") || t == QLatin1String("chatgpt"))
                shown << t;
        QCOMPARE(shown, (QStringList{"perplexity", "chatgpt"}));
        // 3 + 5 = 8: the 40 runs under the U+FEFF name are left out of the total as well.
        QCOMPARE(tileValues(screen).value(0), QStringLiteral("8"));
    }

    void local_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QStringList>("tiles"); // empty: not linked
        QTest::addColumn<int>("stars");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        // Without the "linked" key the business counts as not linked, and its location is not
        // shown even though it was sent.
        QTest::newRow("linked absent") << obj("{\"location\":\"Kadıköy\"}") << QStringList() << 0 << QStringList()
                                       << QStringList{"Kadıköy"};
        QTest::newRow("linked false") << obj("{\"linked\":false,\"stats\":{\"count\":3}}") << QStringList() << 0 << QStringList()
                                      << QStringList();
        // Only the boolean true links a business; the text "true" does not. Numbers are read more
        // loosely, as the count "5" in the ratings row shows.
        QTest::newRow("linked as text") << obj("{\"linked\":\"true\",\"location\":\"Moda\"}") << QStringList() << 0 << QStringList()
                                        << QStringList{"Moda"};
        // A linked business without stats shows a dash for the average, since there is nothing to
        // average, but zeros for the two counts.
        QTest::newRow("no stats, no reviews") << obj("{\"linked\":true,\"location\":\"Moda Şubesi\",\"syncedAt\":\"2026-12-15T10:40:00Z\"}")
                                              << QStringList{"—", "0", "0"} << 0 << QStringList{"Moda Şubesi", "Synced 2 h ago"}
                                              << QStringList{"Needs a reply"};
        // Stars are rounded up: 4 gives 4, 4.5 and 4.2 both give 5, the text "3" gives 3, and
        // "bad" or no rating gives none, 17 in total. The average 4.46 is shown as 4.5. The count
        // tile says 5, as the stats do, although six reviews are listed. A missing or empty
        // reviewer becomes "Anonymous", and a missing sync time becomes a dash.
        QTest::newRow("ratings")
            << QJsonObject{{"linked", true},
                           {"stats", obj("{\"avg\":4.46,\"count\":\"5\",\"unreplied\":2}")},
                           {"reviews",
                            QJsonArray{review("{\"rating\":4,\"reviewer\":\"Ayşe\"}"), review("{\"rating\":4.5}"),
                                       review("{\"rating\":4.2,\"reviewer\":\"\"}"), review("{\"rating\":\"3\",\"comment\":\"\"}"),
                                       review("{\"rating\":\"bad\",\"replyComment\":\"Teşekkürler!\"}"), review("{}")}}}
            << QStringList{"4.5", "5", "2"} << 4 + 5 + 5 + 3 << QStringList{"Ayşe", "Anonymous", "Your reply", "Teşekkürler!", "Synced —"}
            << QStringList();
    }

    void local()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QStringList, tiles);
        QFETCH(int, stars);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        serve(fx, "sites/" + kSite + "/local", reply, qm::providers::localProvider(kSite));
        auto *screen = open(new qm::LocalScreen(kSite), hasTilesOrEmpty);
        QCOMPARE(tileValues(screen), tiles);
        QCOMPARE(hasEmpty(screen), tiles.isEmpty());
        QCOMPARE(filledStars(screen), stars);
        const QStringList texts = textsIn(screen);
        for (const QString &t : shown)
            QVERIFY2(texts.contains(t), qPrintable(t + " in " + texts.join('|')));
        // Looked for among the badges too, because "Needs a reply" is a badge and the texts alone
        // might not include it.
        for (const QString &t : hidden)
            QVERIFY2(!texts.contains(t) && !badgeTexts(screen).contains(t), qPrintable(t));
        // Only reviews without a reply ask for one.
        const int reviews = int(reply.value("reviews").toArray().size());
        // The minus one stands for the single review with a "replyComment" in the ratings row: six
        // reviews give five badges. A new data row with reviews must also have exactly one
        // answered review, or this sum has to change.
        QCOMPARE(badgeTexts(screen).count("Needs a reply"), reviews ? reviews - 1 : 0);
    }

    // A site without a monitor shows only the empty state under uptime; the other two
    // sections still show.
    void siteWithoutMonitor()
    {
        const QString site = QStringLiteral("5e1a0000000c");
        // Three tiles are the search index alone. With a monitor there are six, which is what
        // uptime() and index() wait for.
        auto *screen = open(new qm::MonitorsScreen(site), [](const QWidget *w) { return tilesIn(w).size() == 3; });
        // Each section loads by itself.
        QVERIFY(spinUntil(
            [&] {
                const QStringList shown = textsIn(screen);
                return shown.contains("No monitor set up") && shown.contains("No page changes recorded.");
            },
            5000));
        const QStringList texts = textsIn(screen);
        QVERIFY(!texts.contains("Daily uptime"));
        QVERIFY(texts.contains("Search index"));
        QCOMPARE(tilesIn(screen).value(0).value(0), QStringLiteral("INDEXED PAGES: 0")); // the index tiles only
    }

    void uptime_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QStringList>("tiles");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("incidentRows");
        // The uptime arrives as a fraction, so 0.9987 becomes 99.87%, and 1234.6 ms is rounded to
        // 1,235 with a thousands separator. The certificate's expiry follows the address on the
        // same line.
        QTest::newRow("up") << obj("{\"status\":\"up\",\"uptime\":0.9987,\"avgMs\":1234.6,\"url\":\"https://"
                                   "a.example\",\"sslExpiresAt\":\"2027-03-01T00:00:00Z\"}")
                            << QStringList{"Up", "99.87%", "1,235 ms"} << QStringList{"https://a.example · SSL 1 Mar 2027"} << 0;
        // A status without a label of its own is shown as sent. The text "1" is read as the number
        // one, a missing average is a dash, and without an expiry date the address stands alone.
        QTest::newRow("paused, all up") << obj("{\"status\":\"paused\",\"uptime\":\"1\",\"url\":\"https://b.example\"}")
                                        << QStringList{"paused", "100.00%", "—"} << QStringList{"https://b.example"} << 0;
        QJsonArray incidents;
        // The first incident has a null end and is still going on; the second has a null error, so
        // its line starts directly with the separator.
        for (int i = 0; i < 12; ++i)
            incidents.append(QJsonObject{{"start", "2026-12-10T08:00:00Z"},
                                         {"end", i ? QJsonValue("2026-12-10T08:30:00Z") : QJsonValue()},
                                         {"error", i == 1 ? QJsonValue() : QJsonValue("timeout")},
                                         {"checks", 3}});
        // The heading counts all twelve incidents while ten rows are listed. A missing status
        // reads "Unknown". The start at 08:00 UTC is expected as 11:00, so this row holds only
        // with a local time three hours ahead of UTC.
        QTest::newRow("incidents") << QJsonObject{{"uptime", 0.5}, {"incidents", incidents}} << QStringList{"Unknown", "50.00%", "—"}
                                   << QStringList{"Incidents (12)", "10 Dec 11:00 → ongoing", " · 3 checks", "timeout · 3 checks"} << 10;
    }

    void uptime()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QStringList, tiles);
        QFETCH(QStringList, shown);
        QFETCH(int, incidentRows);
        serve(fx, "sites/" + kSite + "/uptime", reply, qm::providers::uptimeProvider(kSite));
        // Waits for the tiles of both sections, as the sections load separately. Uptime fills the
        // first three places, and the index tiles checked by index() come after them.
        auto *screen = open(new qm::MonitorsScreen(kSite), [](const QWidget *w) { return tilesIn(w).size() == 6; });
        QCOMPARE(tileValues(screen).mid(0, 3), tiles);
        const QStringList texts = textsIn(screen);
        for (const QString &t : shown)
            QVERIFY2(texts.contains(t), qPrintable(t + " in " + texts.join('|')));
        // Every incident row has the word "checks" in one text, so the number of such texts is the
        // number of rows.
        QCOMPARE(texts.filter(QStringLiteral("checks")).size(), incidentRows);
    }

    void index_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QStringList>("tiles");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("rows");
        // A mismatch count of zero adds nothing to the caption.
        QTest::newRow("neutral only") << obj(
            "{\"counts\":{\"pass\":40,\"neutral\":3},\"canonicalMismatch\":0,\"lastCheckedAt\":\"2026-12-15T11:40:00Z\"}")
                                      << QStringList{"40", "3", "0"} << "Last checked 1 h ago" << 0;
        // The second tile adds the neutral and the failing pages: 3 + 2 = 5. Mismatches have no
        // tile of their own and go into the caption after the time of the check, which is missing
        // here.
        QTest::newRow("failing") << obj("{\"counts\":{\"pass\":40,\"neutral\":3,\"fail\":2},\"canonicalMismatch\":4}")
                                 << QStringList{"40", "5", "0"} << "Not checked yet · 4 canonical mismatches" << 0;
        QJsonArray dropped;
        for (int i = 0; i < 25; ++i)
            dropped.append(QJsonObject{{"url", QStringLiteral("https://a.example/p%1").arg(i)}, {"previous", "pass"}, {"verdict", "fail"}});
        // The tile gives the full 25 dropped pages while the list stops at ten. Without "counts"
        // the other two tiles show zero.
        QTest::newRow("dropped") << QJsonObject{{"dropped", dropped}} << QStringList{"0", "0", "25"} << "Not checked yet" << 10;
    }

    void index()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QStringList, tiles);
        QFETCH(QString, caption);
        QFETCH(int, rows);
        serve(fx, "sites/" + kSite + "/index-status", reply, qm::providers::indexStatusProvider(kSite));
        auto *screen = open(new qm::MonitorsScreen(kSite), [](const QWidget *w) { return tilesIn(w).size() == 6; });
        // Places 3 to 5 are the index tiles only while the uptime tiles are on screen before them,
        // hence the wait for all six.
        QCOMPARE(tileValues(screen).mid(3, 3), tiles);
        const QStringList texts = textsIn(screen);
        QVERIFY2(texts.contains(caption), qPrintable(texts.join('|')));
        QCOMPARE(texts.filter(QStringLiteral("pass → fail · ")).size(), rows);
    }

    void changes()
    {
        QJsonArray list;
        // The null "after" is shown as "∅", so the line reads "Eski → ∅".
        list.append(obj("{\"kind\":\"title_changed\",\"url\":\"https://a.example/x\",\"before\":\"Eski\",\"after\":null}"));
        // A kind without a label is shown by its raw name. It has neither "before" nor "after", so
        // it gets no arrow line.
        list.append(obj("{\"kind\":\"robots_moved\",\"url\":\"https://a.example/y\"}"));
        // Together with the two above that makes 50 changes, of which 30 are shown: the first two
        // and then n0 to n27.
        for (int i = 0; i < 48; ++i)
            list.append(QJsonObject{{"kind", "new_page"}, {"url", QStringLiteral("https://a.example/n%1").arg(i)}});
        serve(fx, "sites/" + kSite + "/changes", list, qm::providers::changesProvider(kSite));
        // Waits for at least 30 badges, so that a list without a limit also ends the wait and then
        // fails on the exact count below.
        auto *screen = open(new qm::MonitorsScreen(kSite), [](const QWidget *w) { return badgeTexts(w).size() >= 30; });
        const QStringList badges = badgeTexts(screen);
        QCOMPARE(badges.size(), 30);
        QCOMPARE(badges.value(0), QStringLiteral("Title changed"));
        QCOMPARE(badges.value(1), QStringLiteral("robots_moved"));
        const QStringList texts = textsIn(screen);
        QVERIFY(texts.contains(QStringLiteral("Eski → ∅")));
        QVERIFY(texts.contains("https://a.example/n27"));
        QVERIFY(!texts.contains("https://a.example/n28"));
        // Only the title change has an arrow line with "∅"; changes that carry no values must not
        // show an empty pair.
        QVERIFY(texts.filter(QStringLiteral(" → ")).filter(QStringLiteral("∅")).size() == 1);
    }

    // Switching the period asks for that period's figures once; going back shows the
    // cached ones without a request.
    void trafficRangeSwitch()
    {
        auto *screen = open(new qm::TrafficScreen(kSite), hasTilesOrEmpty);
        // Opening the page asks for 28 days, the second of the periods; this one request is the
        // base for the counts that follow.
        QCOMPARE(fx.service.requests("sites/" + kSite + "/traffic?days=28", "GET").size(), 1);
        auto *periods = screen->findChild<qm::ui::SegmentedBase *>();
        QVERIFY(periods);
        QCOMPARE(periods->selectedIndex(), 1);
        periods->choose(0);
        // The period changes at once, before the reply for it is in.
        QCOMPARE(screen->days(), 7);
        QCOMPARE(periods->selectedIndex(), 0);
        QVERIFY(spinUntil([&] { return fx.service.requests("sites/" + kSite + "/traffic?days=7", "GET").size() == 1; }, 5000));
        QVERIFY(spinUntil([&] { return hasTilesOrEmpty(screen); }, 5000));
        periods->choose(1);
        // Gives an unwanted second request for 28 days the time to go out, so that the count below
        // would catch it.
        settle();
        QVERIFY(spinUntil(
            [&] { return hasTilesOrEmpty(screen) && !fx.service.requests("sites/" + kSite + "/traffic?days=28", "GET").isEmpty(); }, 5000));
        QVERIFY(hasTilesOrEmpty(screen));
        QCOMPARE(fx.service.requests("sites/" + kSite + "/traffic?days=28", "GET").size(), 1);
        // The path without a query counts the requests of both periods: one for 28 days and one
        // for 7.
        QCOMPARE(fx.service.requests("sites/" + kSite + "/traffic", "GET").size(), 2);
    }

    void traffic_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QStringList>("tiles");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        // A linked console without figures keeps its four tiles as dashes, and the click-through
        // rate keeps its percent sign. The series holds a text that is no number and an entry that
        // is no object; neither may keep the page from showing.
        QTest::newRow("no kpis") << obj("{\"gsc\":{\"linked\":true,\"series\":[{\"clicks\":\"4\"},{\"clicks\":\"x\"},3]}}")
                                 << QStringList{"—", "—", "—%", "—"} << QStringList{"Search Console", "Synced —"}
                                 << QStringList{"Google Analytics 4"};
        // The text "true" does not link the console, yet the queries are listed all the same. In a
        // query's line the rate has one decimal (3.456 gives 3.5%), and the position 7.25 becomes
        // "#7.3". Texts are compared whole, so "Search Console" can be hidden while "Search
        // Console is not linked" shows.
        QTest::newRow("nothing linked, queries")
            << obj("{\"gsc\":{\"linked\":\"true\"},\"ga4\":{\"linked\":false},\"queries\":[{\"query\":\"kedi "
                   "maması\",\"impressions\":1200,\"ctr\":3.456,\"clicks\":41,\"position\":7.25}]}")
            << QStringList() << QStringList{"Search Console is not linked",
                                            "Top search queries",
                                            "kedi maması",
                                            "1,200 impressions · CTR 3.5%",
                                            "41",
                                            "#7.3"}
            << QStringList{"Google Analytics 4", "Search Console"};
        // The four console tiles come first, then three for analytics. The missing impressions are
        // a dash among real figures, and the tile gives the rate two decimals: 3.46%. An empty
        // landing list drops its heading too.
        QTest::newRow("ga4 without landing") << obj(
            "{\"gsc\":{\"linked\":true,\"kpis\":{\"clicks\":1500,\"ctr\":3.456,\"position\":12.34}},\"ga4\":{\"linked\":true,\"sessions\":"
            "900,\"organicSessions\":\"450\",\"keyEvents\":12,\"landing\":[]}}")
                                             << QStringList{"1,500", "—", "3.46%", "12.3", "900", "450", "12"}
                                             << QStringList{"Google Analytics 4", "Daily organic sessions"}
                                             << QStringList{"Top landing pages"};
    }

    void traffic()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QStringList, tiles);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        // 28 days is the period the screen opens with, so the path and the provider's arguments
        // both have to say 28.
        serve(fx, "sites/" + kSite + "/traffic?days=28", reply, qm::providers::trafficProvider({28, kSite}));
        // The filter looks for part of a text, so it is satisfied by the section's heading as well
        // as by the notice that the console is not linked. Tiles would not do as the sign, because
        // one row expects none.
        auto *screen = open(new qm::TrafficScreen(kSite), [](const QWidget *w) { return !textsIn(w).filter("Search Console").isEmpty(); });
        QCOMPARE(tileValues(screen), tiles);
        const QStringList texts = textsIn(screen);
        for (const QString &t : shown)
            QVERIFY2(texts.contains(t), qPrintable(t + " in " + texts.join('|')));
        for (const QString &t : hidden)
            QVERIFY2(!texts.contains(t), qPrintable(t));
    }

    // A falling position is a gain; rising clicks are a gain.
    void trafficDeltas()
    {
        serve(fx, "sites/" + kSite + "/traffic?days=28",
              obj("{\"gsc\":{\"linked\":true,\"kpis\":{\"clicks\":10,\"clicksDelta\":2,\"position\":5,\"positionDelta\":-2,\"ctrDelta\":"
                  "\"x\",\"sparks\":{\"clicks\":[1,2,3],\"impressions\":[4]}}}}"),
              qm::providers::trafficProvider({28, kSite}));
        auto *screen = open(new qm::TrafficScreen(kSite), hasTiles);
        const auto tiles = screen->findChildren<qm::ui::StatTile *>();
        QCOMPARE(tiles.size(), 4);
        // The tiles stand in the order clicks, impressions, click-through rate, position. Clicks
        // are up by 2 and the position went from 7 to 5; both count as good although the signs
        // differ.
        QCOMPARE(tiles[0]->goodChange(), std::optional<bool>(true));
        QCOMPARE(tiles[3]->goodChange(), std::optional<bool>(true));
        // The change "x" is no number, so the tile gives no verdict, which is not the same as a
        // bad one.
        QCOMPARE(tiles[2]->goodChange(), std::optional<bool>());
        QVERIFY(tiles[0]->showsSpark());
        // A single point makes no line, so the impressions tile leaves its spark out while the
        // three clicks draw one.
        QVERIFY(!tiles[1]->showsSpark());
    }
};

QM_TEST_MAIN(SitePagesTest)
#include "site_pages_test.moc"
