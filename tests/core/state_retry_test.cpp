// The application's retry policy for failed loads, how the container applies a policy, and
// the one application container.
#include "test_main.h"
#include "core/api/api_error.h"
#include "core/state/app_container.h"
#include "core/state/retry_policy.h"
#include "core/state/state.h"
#include "task_wait.h"
#include <QElapsedTimer>
#include <QTest>
#include <stdexcept>

using namespace qm::state;
using namespace std::chrono_literals;

namespace {

// Turns a row's text into the failure a load would throw. "runtime" gives an exception that is no
// ApiError; all other texts go through toInt() as the status, so "503" becomes 503 and "0" an
// ApiError whose status is 0.
std::exception_ptr makeFailure(const QString &kind)
{
    if (kind == u"runtime")
        return std::make_exception_ptr(std::runtime_error("socket closed"));
    return std::make_exception_ptr(qm::ApiError(kind.toInt(), QStringLiteral("error"), QString()));
}

// Read anew at each attempt. It is a global because a lambda at namespace scope cannot capture, so
// a test must set it before the first listen.
QString g_failure;
QList<qint64> g_attemptsAt;
QElapsedTimer g_clock;
const Provider<int> failingProvider([](Ref &) -> int {
    g_attemptsAt << g_clock.elapsed();
    std::rethrow_exception(makeFailure(g_failure));
});

int g_attempts = 0;
QList<int> g_policyRetries;
// Fails twice, then loads.
const Provider<int> flakyProvider(
    [](Ref &) -> int {
        // Attempts 1 and 2 throw; attempt 3 returns 3, so the loaded value also tells how many
        // builds it took.
        if (++g_attempts <= 2)
            throw std::runtime_error("flaky");
        return g_attempts;
    },
    {.autoDispose = true});

// Always asks for another try and notes the retry count it was given, so a test can see whether
// the container began counting from 0 again.
std::optional<std::chrono::milliseconds> quickPolicy(int retries, std::exception_ptr)
{
    g_policyRetries << retries;
    return 100ms;
}

} // namespace

class StateRetryTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // QtTest runs this before each data row as well, and the globals outlive a row: leftovers
        // would spoil its counts.
        g_attemptsAt.clear();
        g_attempts = 0;
        g_policyRetries.clear();
    }

    void policy_data()
    {
        QTest::addColumn<QString>("failure"); // a status, or "runtime" for a failure that is no ApiError
        QTest::addColumn<int>("retries");
        QTest::addColumn<int>("delayMs"); // -1: no retry
        for (const char *status : {"400", "401", "404", "499"})
            QTest::addRow("%s is final", status) << QString::fromLatin1(status) << 0 << -1;
        for (const char *kind : {"429", "500", "503", "0", "runtime"}) {
            // The "retries" column is the number of retries already made: 0 waits 400 ms, 1 waits
            // 800 ms, 2 ends it, which makes three attempts in all.
            QTest::addRow("%s, first retry", kind) << QString::fromLatin1(kind) << 0 << 400;
            QTest::addRow("%s, second retry", kind) << QString::fromLatin1(kind) << 1 << 800;
            QTest::addRow("%s, then none", kind) << QString::fromLatin1(kind) << 2 << -1;
        }
    }

    void policy()
    {
        QFETCH(QString, failure);
        QFETCH(int, retries);
        QFETCH(int, delayMs);
        const auto delay = qm::providers::retryPolicy(retries, makeFailure(failure));
        QCOMPARE(delay ? int(delay->count()) : -1, delayMs);
    }

    void containerRetriesOnThePolicy_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QStringList>("seen");
        // While retries are due the cell stays loading; the error shows once they end.
        QTest::newRow("server error: tried three times") << "503" << 3 << QStringList{"loading", "error"};
        QTest::newRow("not found: tried once") << "404" << 1 << QStringList{"error"};
    }

    void containerRetriesOnThePolicy()
    {
        QFETCH(QString, failure);
        QFETCH(int, attempts);
        QFETCH(QStringList, seen);
        g_failure = failure;
        Container c(qm::providers::retryPolicy);
        QStringList states;
        g_clock.start();
        // The first build runs inside this call, so the clock has to be running already. The
        // subscription is declared after the list its callback writes to, and so is destroyed
        // before it.
        auto sub = c.listen(
            failingProvider,
            [&](const AsyncValue<int> &v) {
                states << (v.hasError() ? QStringLiteral("error") : v.isLoading() ? QStringLiteral("loading") : QStringLiteral("data"));
            },
            true);
        QTRY_VERIFY_WITH_TIMEOUT(c.read(failingProvider).hasError(), 3000);
        qmtest::expectNothingFor(100);
        QCOMPARE(g_attemptsAt.size(), attempts);
        QCOMPARE(states, seen);
        if (attempts == 3) {
            // The two ranges do not overlap, so the same delay used twice fails. The 10 ms below
            // each delay allow for a timer that fires a little early.
            const qint64 first = g_attemptsAt[1] - g_attemptsAt[0];
            const qint64 second = g_attemptsAt[2] - g_attemptsAt[1];
            QVERIFY2(first >= 390 && first < 650, qPrintable(QString::number(first)));
            QVERIFY2(second >= 790 && second < 1100, qPrintable(QString::number(second)));
        }
    }

    void pendingRetryIsCancelled_data()
    {
        QTest::addColumn<bool>("invalidate"); // else the cell is disposed
        QTest::newRow("by an invalidation") << true;
        QTest::newRow("by disposal") << false;
    }

    void pendingRetryIsCancelled()
    {
        QFETCH(bool, invalidate);
        Container c(quickPolicy);
        auto sub = c.listen(flakyProvider, [](const AsyncValue<int> &) {});
        QCOMPARE(g_attempts, 1);
        if (invalidate) {
            c.invalidate(flakyProvider); // fails again: a fresh count of retries
            QCOMPARE(g_attempts, 2);
            QTRY_COMPARE_WITH_TIMEOUT(c.read(flakyProvider).valueOr(0), 3, 2000);
            qmtest::expectNothingFor(250);
            // Attempt 1 is the listen, 2 the invalidation, 3 its retry. Had the first retry
            // survived, a further build could have come within the 250 ms.
            QCOMPARE(g_attempts, 3);
            // Both failures were reported with 0 retries made; a count carried over the
            // invalidation would read 0, 1.
            QCOMPARE(g_policyRetries, (QList<int>{0, 0}));
        } else {
            sub.close();
            // Closing the only subscription leaves the autoDispose cell without a listener, and
            // its removal has to take the pending 100 ms retry along.
            QTRY_VERIFY_WITH_TIMEOUT(!c.contains(flakyProvider), 2000);
            qmtest::expectNothingFor(250);
            QCOMPARE(g_attempts, 1);
        }
    }

    void appContainerIsAssignedOnce()
    {
        auto &field = qm::providers::appContainer;
        // The field lives as long as the process, so this holds only while no earlier code in the
        // program has assigned it.
        QVERIFY(!field.isInitialised());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, field.get());
        auto first = std::make_unique<Container>(qm::providers::retryPolicy);
        Container *created = first.get();
        field = std::move(first);
        QCOMPARE(&field.get(), created);
        try {
            field = std::make_unique<Container>();
            QFAIL("a second assignment went through");
        } catch (const std::logic_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("the field \"appContainer\" is already initialised"));
        }
        QCOMPARE(&field.get(), created);
    }
};

QM_TEST_GUILESS_MAIN(StateRetryTest)
#include "state_retry_test.moc"
