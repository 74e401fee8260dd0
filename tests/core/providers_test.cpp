// The data cells in the application's container against the stand-in service: their
// request paths, the session requirement, the retry policy, the keep-alive, the rebuilds
// on organisation and epoch changes, and the refetch timers.
#include "test_main.h"
#include "api_replies.h"
#include "core/api/api_client.h"
#include "core/api/client.h"
#include "core/api/providers.h"
#include "core/api/transport.h"
#include "core/auth/session.h"
#include "demo_account.h"
#include "service_fixture.h"
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <functional>

using namespace std::chrono_literals;
using qm::ApiError;
using qm::AuthStore;
using qm::standin::Script;
namespace providers = qm::providers;
namespace state = qm::state;

namespace {

// A demo site whose crawl is running, which keeps its cell refetching.
const QString kCrawling = QStringLiteral("5e1a00000008");

// One data cell with the request it must send. read loads the cell and gives back its failure, or
// null when it succeeded.
struct CellRow {
    const char *name;
    QString target; // below the REST base, as sent
    std::function<std::exception_ptr()> read;
};

// Hides the cell's value type behind one signature, so that cells of different types fit in one
// table. The provider is held by value in the returned function.
template <class T>
std::function<std::exception_ptr()> reader(state::Provider<T> p)
{
    return [p] { return qmtest::failureOf(qmtest::app().future(p)); };
}

const QList<CellRow> &cells()
{
    using namespace qm::providers;
    // Built once, on the first call. Pair keys name the item before the site, while the path has
    // the site first: {"c_9", "st_1"} becomes sites/st_1/content/c_9. The leads filter "all" sends
    // no status at all, and the issue code is encoded so that its slash does not split the path.
    static const QList<CellRow> rows{
        {"overview", "overview", reader(overviewProvider)},
        {"me", "me", reader(meProvider)},
        {"sites", "sites", reader(sitesProvider)},
        {"site", "sites/st_1", reader(siteProvider("st_1"))},
        {"content list", "sites/st_1/content", reader(contentListProvider("st_1"))},
        {"content item", "sites/st_1/content/c_9", reader(contentItemProvider({"c_9", "st_1"}))},
        {"keywords", "sites/st_1/keywords", reader(keywordsProvider("st_1"))},
        {"keyword history", "sites/st_1/keywords/k_3/history", reader(keywordHistoryProvider({"k_3", "st_1"}))},
        {"issue code encoded", "sites/st_1/issues/meta%2Fmissing%20title?limit=100", reader(issueProvider({"meta/missing title", "st_1"}))},
        {"traffic", "sites/st_1/traffic?days=28", reader(trafficProvider({28, "st_1"}))},
        {"geo", "sites/st_1/geo", reader(geoProvider("st_1"))},
        {"local", "sites/st_1/local", reader(localProvider("st_1"))},
        {"changes", "sites/st_1/changes", reader(changesProvider("st_1"))},
        {"index status", "sites/st_1/index-status", reader(indexStatusProvider("st_1"))},
        {"uptime", "sites/st_1/uptime", reader(uptimeProvider("st_1"))},
        {"tasks", "tasks?status=open", reader(tasksProvider({std::nullopt, "open"}))},
        {"all leads", "leads", reader(leadsProvider("all"))},
        {"won leads", "leads?status=won", reader(leadsProvider("won"))},
        {"members", "members", reader(membersProvider)},
        {"reports", "reports", reader(reportsProvider)},
        {"social posts", "social/posts", reader(socialPostsProvider)},
        {"billing", "billing", reader(billingProvider)},
        {"notifications", "notifications?limit=100", reader(notificationsProvider)},
        {"devices", "me/devices", reader(devicesProvider)},
        {"sessions", "me/sessions", reader(sessionsProvider)},
        {"deletion preview", "me/delete/preview", reader(deletePreviewProvider)},
        {"push prefs", "me/push-prefs", reader(pushPrefsProvider)},
    };
    return rows;
}

// Counts the runs of failingCell across the whole process, so a test sets it to 0 before use.
int attempts = 0;
const state::Provider<int> failingCell(
    [](state::Ref &) -> QCoro::Task<int> {
        ++attempts;
        throw std::runtime_error("disk full");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself instead of arriving through the returned task.
        co_return 0;
    },
    {.autoDispose = true, .name = QStringLiteral("failingCell")});

} // namespace

// The tests share one fixture and one application container. init() puts both back to a known
// state, so a test may change the client, the scripts or the keep-alive.
class ProvidersTest : public QObject {
    Q_OBJECT
    qmtest::ServiceFixture fx;

    // Waits until the store has settled and then empties the log, so that the request counts in a
    // test start at zero and leave out the sign-in itself.
    void signIn()
    {
        qmtest::wait(qm::session::signIn(qmtest::kEmail, qmtest::kPassword));
        qmtest::wait(qm::AuthStore::instance().settled());
        fx.server->clearLog();
    }

private Q_SLOTS:
    void initTestCase() { fx.start(); }
    void init()
    {
        fx.reset();
        providers::clearQueryCache(); // nothing cached from the test before
        // One test shortens the keep-alive to 400 ms; left that way, cells in later tests would be
        // dropped early.
        qmtest::app().setKeepAlive(state::kDefaultKeepAlive);
    }

    void everyCellAsksForItsPath_data()
    {
        QTest::addColumn<int>("row");
        // Rows carry an index, not the cell, because a CellRow holds a function and is no QTest
        // column type.
        for (int i = 0; i < cells().size(); ++i)
            QTest::newRow(cells()[i].name) << i;
    }
    void everyCellAsksForItsPath()
    {
        QFETCH(int, row);
        signIn();
        // The result is ignored: the ids are made up for the path, and only the request counts. A
        // log of exactly one entry also shows that nothing else was fetched along the way.
        cells()[row].read();
        const auto log = fx.server->log();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().method, QStringLiteral("GET"));
        QCOMPARE(log.first().path, QStringLiteral("/api/mobile/v1/") + cells()[row].target);
    }

    void everyCellNeedsASession_data() { everyCellAsksForItsPath_data(); }
    void everyCellNeedsASession()
    {
        QFETCH(int, row);
        // No signIn() here. The 401 is made by the cell itself, which is why its message is empty
        // and the server's log stays empty as well.
        const ApiError e = qmtest::apiErrorOf(cells()[row].read());
        QCOMPARE(e.status, 401);
        QCOMPARE(e.code, QStringLiteral("unauthorized"));
        QCOMPARE(e.message, QString());
        qmtest::expectNothingFor(10);
        QVERIFY(fx.server->log().isEmpty());
    }

    // tries counts the first attempt too, so 3 means two retries. A client error such as 404 would
    // give the same answer again, while 429 and the 5xx replies may pass.
    void retryPolicy_data()
    {
        QTest::addColumn<int>("status"); // 0: no reply in time
        QTest::addColumn<int>("tries");
        QTest::newRow("404 is final") << 404 << 1;
        QTest::newRow("400 is final") << 400 << 1;
        QTest::newRow("429") << 429 << 3;
        QTest::newRow("500") << 500 << 3;
        QTest::newRow("503") << 503 << 3;
        QTest::newRow("no reply") << 0 << 3;
    }
    void retryPolicy()
    {
        QFETCH(int, status);
        QFETCH(int, tries);
        signIn();
        if (status == 0) {
            // The reply is held back for 1000 ms against a limit of 150 ms, so each of the three
            // tries times out and reports status 0.
            fx.useClient({.requestTimeout = 150ms, .streamTimeout = 150ms});
            fx.server->script(Script::delayed(QStringLiteral("sites"), 1000).repeat(3));
        } else {
            fx.server->script(Script::answer(QStringLiteral("sites"), status).repeat(3));
        }
        // When each try ended, on the client's own clock: the stand-in logs a request once it
        // has read it, which a loaded machine makes later than it was sent.
        QElapsedTimer clock;
        clock.start();
        QList<qint64> ended;
        QList<QMetaObject::Connection> watching;
        // Connected after useClient(), so the manager watched is that of the client now in use.
        // The path filter leaves out requests other than the site list.
        watching << connect(&qm::Api::client().transport().manager(), &QNetworkAccessManager::finished, this, [&](QNetworkReply *reply) {
            if (reply->url().path().endsWith(QStringLiteral("/sites")))
                ended << clock.elapsed();
        });
        auto sub = qmtest::app().listen(providers::sitesProvider, [](const auto &) {});
        const ApiError e = qmtest::apiErrorOf(qmtest::failureOf(qmtest::app().future(providers::sitesProvider)));
        for (const auto &c : watching)
            disconnect(c);
        QCOMPARE(e.status, status);
        QCOMPARE(fx.requests("sites").size(), tries);
        QCOMPARE(ended.size(), tries);
        // A try starts its delay after the one before it ended, and ends itself this long after
        // it started. The delays (400 ms, then 800 ms) are the floor; what a busy machine adds
        // to each has no bound, so the ceiling only catches a schedule off by a unit or more.
        const qint64 wait = status == 0 ? 150 : 0;
        // A final failure has a single end time and so no gap to measure.
        if (tries == 3) {
            const qint64 first = ended[1] - ended[0] - wait;
            const qint64 second = ended[2] - ended[1] - wait;
            // The lower bound lies 20 ms under the delay, since a timer may fire a little early.
            QVERIFY2(first >= 380 && first < 400 + 3000, qPrintable(QString::number(first)));
            QVERIFY2(second >= 780 && second < 800 + 3000, qPrintable(QString::number(second)));
        }
    }

    void otherFailuresAreRetriedToo()
    {
        // failingCell throws a plain std::runtime_error with no status to judge by. It gets the
        // same three runs as a server failure.
        attempts = 0;
        auto sub = qmtest::app().listen(failingCell, [](const auto &) {});
        QVERIFY(qmtest::failureOf(qmtest::app().future(failingCell)));
        QCOMPARE(attempts, 3);
    }

    void aCellOutlivesItsLastReaderByTheKeepAlive()
    {
        // A fresh container shows the default of 300 s. The shared one is cut to 400 ms so that
        // its expiry can be watched.
        QCOMPARE(state::Container().keepAlive(), std::chrono::milliseconds(300s));
        qmtest::app().setKeepAlive(400ms);
        signIn();
        {
            // The subscription ends with the block, and with it the cell's last reader; the
            // keep-alive starts to run there.
            auto sub = qmtest::app().listen(providers::sitesProvider, [](const auto &) {});
            QVERIFY(!qmtest::failureOf(qmtest::app().future(providers::sitesProvider)));
        }
        // Half the keep-alive, so the next reader comes back while the value is still held.
        qmtest::expectNothingFor(200);
        {
            auto back = qmtest::app().listen(providers::sitesProvider, [](const auto &) {});
            QVERIFY(qmtest::app().read(providers::sitesProvider).hasValue()); // cached, no request
        }
        QCOMPARE(fx.requests("sites").size(), 1);
        // The second reader is gone too. After another 400 ms the cell has to leave the container,
        // and only then does a read send the second request.
        QTRY_VERIFY_WITH_TIMEOUT(!qmtest::app().contains(providers::sitesProvider), 1500);
        QVERIFY(!qmtest::failureOf(qmtest::app().future(providers::sitesProvider)));
        QCOMPARE(fx.requests("sites").size(), 2);
    }

    void switchingOrganisationRefetchesLiveCellsOnce()
    {
        signIn();
        int changes = 0;
        auto sites = qmtest::app().listen(providers::sitesProvider, [&](const auto &) { ++changes; });
        auto overview = qmtest::app().listen(providers::overviewProvider, [](const auto &) {});
        // Both first loads must be finished before the switch, or the counts of 2 below could mix
        // them up with the refetch.
        qmtest::wait(qmtest::app().future(providers::sitesProvider));
        qmtest::wait(qmtest::app().future(providers::overviewProvider));
        const auto anatolia = qmtest::app().read(providers::sitesProvider).value();

        qmtest::wait(qm::session::switchOrg(QStringLiteral("org_bosphorus")));
        QTRY_VERIFY(!qmtest::app().read(providers::sitesProvider).isLoading());
        QTRY_COMPARE(fx.requests("overview").size(), 2);
        QCOMPARE(fx.requests("sites").size(), 2);
        // Taken after the switch, so it is the new session's token; the refetch must carry this
        // one and not that of the organisation left behind.
        const QByteArray bearer = "Bearer " + AuthStore::instance().value().token->toUtf8();
        QCOMPARE(fx.requests("sites").last().header("authorization"), bearer);
        QVERIFY(qmtest::app().read(providers::sitesProvider).value() != anatolia);
    }

    void signingOutTurnsLiveCellsIntoTheSessionFailure()
    {
        signIn();
        auto sites = qmtest::app().listen(providers::sitesProvider, [](const auto &) {});
        qmtest::wait(qmtest::app().future(providers::sitesProvider));
        qmtest::wait(qm::session::signOut());
        const auto value = qmtest::app().read(providers::sitesProvider);
        // The live cell is rebuilt without a session and fails at once. The request count stays at
        // 1, as no request goes out for it.
        QVERIFY(!value.isLoading());
        QCOMPARE(qmtest::apiErrorOf(value.error()).code, QStringLiteral("unauthorized"));
        QCOMPARE(fx.requests("sites").size(), 1);

        // Signing in again fetches for the new session.
        qmtest::wait(qm::session::signIn(qmtest::kEmail, qmtest::kPassword));
        QTRY_COMPARE(fx.requests("sites").size(), 2);
        // Both conditions are needed: a cell can still show an earlier value beside a failure, so
        // having a value does not prove that the load succeeded.
        QTRY_VERIFY(qmtest::app().read(providers::sitesProvider).hasValue() && !qmtest::app().read(providers::sitesProvider).hasError());
    }

    void aSiteIsFetchedAgainOnlyWhileItsCrawlRuns()
    {
        // A short period lets three requests, the first load and two refetches, arrive in about
        // 300 ms.
        fx.useClient({.siteRefetch = 150ms});
        signIn();
        const QString path = QStringLiteral("sites/") + kCrawling;
        auto site = qmtest::app().listen(providers::siteProvider(kCrawling), [](const auto &) {});
        auto calm = qmtest::app().listen(providers::siteProvider(QStringLiteral("5e1a00000001")), [](const auto &) {});
        QTRY_VERIFY_WITH_TIMEOUT(fx.requests(path).size() >= 3, 2000);

        // The new answer has no runningCrawl entry, and that entry is what keeps the refetch timer
        // going.
        fx.server->script(Script::answer(path, 200, QJsonObject{{"ok", true}, {"data", QJsonObject{{"id", kCrawling}}}}).repeat(0));
        const auto crawling = [&] {
            const auto v = qmtest::app().read(providers::siteProvider(kCrawling));
            // A cell with no value yet counts as crawling, so the wait below cannot end before a
            // reply was read.
            return !v.hasValue() || v.value().site.contains("runningCrawl");
        };
        QTRY_VERIFY_WITH_TIMEOUT(!crawling(), 1000);
        const int stopped = fx.requests(path).size();
        // More than three periods of 150 ms: a timer still running would have sent another request
        // by then.
        qmtest::expectNothingFor(500);
        QCOMPARE(fx.requests(path).size(), stopped);
        // The control: a site without a running crawl was loaded once and had no refetch during
        // the whole test.
        QCOMPARE(fx.requests(QStringLiteral("sites/5e1a00000001")).size(), 1);
    }

    void theUserAndTheNotificationsAreFetchedPeriodically()
    {
        fx.useClient({.slowRefetch = 200ms});
        signIn();
        auto me = qmtest::app().listen(providers::meProvider, [](const auto &) {});
        auto notes = qmtest::app().listen(providers::notificationsProvider, [](const auto &) {});
        auto sites = qmtest::app().listen(providers::sitesProvider, [](const auto &) {});
        QTRY_VERIFY_WITH_TIMEOUT(fx.requests("me").size() >= 3, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(fx.requests("notifications?limit=100").size() >= 3, 2000);
        // The site list is the control: it has no period of its own, so its first load remains the
        // only one.
        QCOMPARE(fx.requests("sites").size(), 1);
    }

    void invalidationsRefetchTheirGroups()
    {
        signIn();
        auto site = qmtest::app().listen(providers::siteProvider("5e1a00000001"), [](const auto &) {});
        auto sites = qmtest::app().listen(providers::sitesProvider, [](const auto &) {});
        auto overview = qmtest::app().listen(providers::overviewProvider, [](const auto &) {});
        auto me = qmtest::app().listen(providers::meProvider, [](const auto &) {});
        QTRY_COMPARE(fx.server->log().size(), 4);

        qm::Invalidations::invalidateSite(QStringLiteral("5e1a00000001"));
        // Three of the four cells load again, which takes the log from 4 to 7: the site, the site
        // list and the overview. The user's cell is not in that group.
        QTRY_COMPARE(fx.server->log().size(), 7);
        QCOMPARE(fx.requests("me").size(), 1);
        QCOMPARE(fx.requests("sites/5e1a00000001").size(), 2);

        qm::Invalidations::invalidateCounts();
        // Two more, the user and the overview, make 9. The overview belongs to both groups and so
        // ends at three requests.
        QTRY_COMPARE(fx.server->log().size(), 9);
        QCOMPARE(fx.requests("me").size(), 2);
        QCOMPARE(fx.requests("overview").size(), 3);
    }

    // Periods picked one after another, then the page left for the content list and the
    // site list while the superseded loads are still on their way: each of those ends
    // quietly and the site list loads.
    void periodsPickedQuicklyThenThePageLeft()
    {
        signIn();
        const QString site = QStringLiteral("5e1a00000001");
        const auto traffic = [&](int days) { return QStringLiteral("sites/%1/traffic?days=%2").arg(site).arg(days); };
        // Replies held back for 150 ms keep the loads in flight while the next period is picked.
        for (int days : {7, 28, 90})
            fx.server->script(Script::delayed(traffic(days), 150).repeat(0));
        {
            state::Subscription shown;
            for (int days : {28, 7, 28, 90, 7}) {
                // The new subscription is made before the assignment releases the old one, as when
                // a page changes its period.
                shown = qmtest::app().listen(providers::trafficProvider({days, site}), [](const auto &) {});
                // Waits until the request is on its way, so that a load in progress is superseded.
                // For 7 it does not wait, so the first pick of it may be replaced before anything
                // was sent.
                QTRY_VERIFY(days == 7 || !fx.requests(traffic(days)).isEmpty());
            }
            QTRY_VERIFY(fx.requests(traffic(7)).size() >= 1);
        }
        {
            auto content = qmtest::app().listen(providers::contentListProvider(site), [](const auto &) {});
            // Leaves the block as soon as the request is out, so the content list is also dropped
            // in mid-load.
            QTRY_VERIFY(!fx.requests(QStringLiteral("sites/%1/content").arg(site)).isEmpty());
        }
        auto sites = qmtest::app().listen(providers::sitesProvider, [](const auto &) {});
        QTRY_VERIFY(qmtest::app().read(providers::sitesProvider).hasValue());
        qmtest::expectNothingFor(300); // the replies of the pages left behind arrive and are dropped
        // A dropped load is neither retried nor sent again: 90 was picked once and asked for once.
        QCOMPARE(fx.requests(traffic(90)).size(), 1);
        QVERIFY(qmtest::app().read(providers::sitesProvider).hasValue());
    }

    void uptimeWithoutDataIsNone()
    {
        signIn();
        // A successful reply whose data is null means "no monitoring data"; it has to arrive as an
        // empty optional and not as a failure to read the reply.
        fx.server->script(Script::answer(QStringLiteral("sites/st_1/uptime"), 200, QJsonObject{{"ok", true}, {"data", QJsonValue::Null}}));
        QCOMPARE(qmtest::wait(qmtest::app().future(providers::uptimeProvider("st_1"))), std::nullopt);
    }
};

QM_TEST_MAIN(ProvidersTest)
#include "providers_test.moc"
