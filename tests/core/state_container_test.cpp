// The state container: dependencies, in-flight builds, refresh, families, notifiers,
// keep-alive and disposal, periodic refresh.
#include "test_main.h"
#include "core/api/api_error.h"
#include "core/state/state.h"
#include "state_replies.h"
#include "task_wait.h"
#include <QElapsedTimer>
#include <QTest>
#include <memory>
#include <stdexcept>

using namespace qm::state;
using namespace std::chrono_literals;

namespace {

// Source of the asynchronous results: next(key) gives a build a pending reply, numbered from 0 in
// the order of asking. A test then settles them by number with answer() or fail(), in whichever
// order it wants to check.
qmtest::Replies<int> g_replies;
int g_builds = 0;
int g_disposed = 0;

class Counter : public Notifier<int> {
public:
    void add(int n) { setState(state() + n); }

protected:
    int build(Ref &) override { return 0; }
};
const NotifierProvider<Counter> counterProvider({.name = QStringLiteral("counter")});

int g_halfBuilds = 0;
// Whole-number division makes neighbouring counts give the same half (2 and 3 both give 1), so
// this cell rebuilds while labelProvider has no reason to.
const Provider<int> halfProvider([](Ref &ref) {
    ++g_halfBuilds;
    return ref.watch(counterProvider).value() / 2;
});
int g_labelBuilds = 0;
const Provider<QString> labelProvider([](Ref &ref) {
    ++g_labelBuilds;
    return QStringLiteral("half %1").arg(ref.watch(halfProvider).value());
});

// Scaled copy of the counter, kept by a controller of its own.
class Scaled : public Notifier<int> {
public:
    // A member, so it goes on counting over rebuilds just as long as the same controller object is
    // kept.
    int builds = 0;

protected:
    int build(Ref &ref) override
    {
        ++builds;
        return ref.watch(counterProvider).value() * 10;
    }
};
const NotifierProvider<Scaled> scaledProvider;

// Two cells of the counter; a third watches one and reads the other, and must never see
// them disagree.
const Provider<int> firstCopyProvider([](Ref &ref) { return ref.watch(counterProvider).value(); });
const Provider<int> secondCopyProvider([](Ref &ref) { return ref.watch(counterProvider).value(); });
QList<QPair<int, int>> g_pairs;
const Provider<int> pairProvider([](Ref &ref) {
    const int first = ref.watch(firstCopyProvider).value();
    // read() adds no dependency, so a change of the second copy does not by itself rebuild this
    // cell. That copy may still be waiting for its own rebuild at this moment, and read() has to
    // bring it up to date first.
    const int second = ref.read(secondCopyProvider).value();
    g_pairs << qMakePair(first, second);
    return first;
});

const Provider<int> remoteProvider([](Ref &) -> QCoro::Task<int> { co_return co_await g_replies.next(QStringLiteral("remote")); });
const Provider<int> doubledProvider([](Ref &ref) -> QCoro::Task<int> {
    // ref.future() also makes remoteProvider a dependency, so a later value rebuilds this cell and
    // it does not stay at the first result.
    const int v = co_await ref.future(remoteProvider);
    co_return v * 2;
});

class OrgId : public Notifier<QString> {
public:
    void set(const QString &id) { setState(id); }

protected:
    QString build(Ref &) override { return QStringLiteral("o1"); }
};
const NotifierProvider<OrgId> orgProvider;
const Provider<int> orgDataProvider([](Ref &ref) -> QCoro::Task<int> {
    // Watched before the first suspension; the id becomes the reply's key, which shows the test
    // for which organisation each build asked.
    const QString org = ref.watch(orgProvider).value();
    co_return co_await g_replies.next(org);
});

const Provider<int> plainAutoProvider(
    [](Ref &ref) {
        ++g_builds;
        ref.onDispose([] { ++g_disposed; });
        return 1;
    },
    {.autoDispose = true});
const Provider<int> cachedAutoProvider(
    [](Ref &ref) {
        ++g_builds;
        // No duration given: the container's own keep-alive applies, 200 ms in autoDisposal().
        ref.cacheFor();
        ref.onDispose([] { ++g_disposed; });
        return 1;
    },
    {.autoDispose = true});
const Provider<int> keptProvider([](Ref &ref) {
    ++g_builds;
    ref.onDispose([] { ++g_disposed; });
    return 1;
});

const Provider<int> &cellNamed(const QString &name)
{
    if (name == u"plain")
        return plainAutoProvider;
    if (name == u"cached")
        return cachedAutoProvider;
    return keptProvider;
}

int g_ticks = 0;
const Provider<int> tickingProvider([](Ref &ref) {
    // Each build asks for the next refresh and returns the new tick count, so g_ticks counts
    // builds.
    ref.refreshEvery(60ms);
    return ++g_ticks;
});

const Provider<int> selfWatchingProvider([](Ref &ref) { return ref.watch(selfWatchingProvider).value(); });

struct Window {
    QString siteId;
    int days = 0;
    // Families find a cell by comparing keys by value; both fields count, so s1/7 and s1/30 are
    // two cells.
    bool operator==(const Window &) const = default;
};
int g_windowBuilds = 0;
const Family<Window, QString> windowFamily([](Ref &, const Window &w) {
    ++g_windowBuilds;
    return QStringLiteral("%1/%2").arg(w.siteId).arg(w.days);
});
// The id is taken by value: the coroutine frame then owns a copy that lasts across the suspension,
// where a reference could dangle.
const Family<QString, int> siteFamily([](Ref &, QString id) -> QCoro::Task<int> { co_return co_await g_replies.next(id); });

// Writes state, data and failure as one text, such as "loading:1" for a reload over data 1 and
// "error:1:down" for its failure. Loading wins over an error, and absent parts are left out.
QString describe(const AsyncValue<int> &v)
{
    QString out = v.isLoading() ? QStringLiteral("loading") : v.hasError() ? QStringLiteral("error") : QStringLiteral("data");
    if (v.hasValue())
        out += QStringLiteral(":%1").arg(v.value());
    if (v.hasError()) {
        try {
            std::rethrow_exception(v.error());
        } catch (const std::exception &e) {
            out += QStringLiteral(":%1").arg(QString::fromUtf8(e.what()));
        }
    }
    return out;
}

std::exception_ptr failure(const char *text) { return std::make_exception_ptr(std::runtime_error(text)); }

} // namespace

class StateContainerTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The replies and counters are shared by the whole file, so numbers such as
        // g_replies.count() start at 0 in each row; g_pairs is cleared by the test that uses it.
        g_replies.clear();
        g_builds = g_disposed = g_halfBuilds = g_labelBuilds = g_ticks = g_windowBuilds = 0;
    }
    void cleanup() { g_replies.clear(); }

    void dependentsRebuildOnlyWhenTheValueChanges()
    {
        Container c;
        QStringList labels;
        // The closing true delivers the present value at once, hence "half 0" before any change.
        auto sub = c.listen(
            labelProvider, [&](const AsyncValue<QString> &v) { labels << v.value(); }, true);
        auto &counter = c.notifier(counterProvider);
        for (int i = 0; i < 4; ++i)
            counter.add(1); // half: 0 0 1 1 2
        QCOMPARE(labels, (QStringList{"half 0", "half 1", "half 2"}));
        // One first build and one for each of the four adds; the label is built for 0, 1 and 2
        // alone, as two of the adds leave the half unchanged.
        QCOMPARE(g_halfBuilds, 5);
        QCOMPARE(g_labelBuilds, 3);
    }

    void readDuringARebuildSeesFreshValues()
    {
        Container c;
        g_pairs.clear();
        auto sub = c.listen(pairProvider, [](const AsyncValue<int> &) {});
        auto second = c.listen(secondCopyProvider, [](const AsyncValue<int> &) {});
        c.notifier(counterProvider).add(1);
        c.notifier(counterProvider).add(1);
        // One pair for each state of the counter. Had pairProvider been rebuilt before the second
        // copy was renewed, a pair such as {1, 0} would appear.
        QCOMPARE(g_pairs, (QList<QPair<int, int>>{{0, 0}, {1, 1}, {2, 2}}));
    }

    void asyncCellKeepsDataWhileReloadingAndAfterFailure()
    {
        Container c;
        QStringList seen;
        auto sub = c.listen(
            remoteProvider, [&](const AsyncValue<int> &v) { seen << describe(v); }, true);
        g_replies.answer(0, 1);
        c.invalidate(remoteProvider);
        g_replies.fail(1, failure("down"));
        c.invalidate(remoteProvider);
        g_replies.answer(2, 2);
        // Data 1 stays through the reload, the failure and the second reload until 2 replaces it;
        // the error goes when the second reload starts.
        QCOMPARE(seen, (QStringList{"loading", "data:1", "loading:1", "error:1:down", "loading:1", "data:2"}));
    }

    void olderBuildResultIsDiscarded_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("newer answers first") << "newer first";
        QTest::newRow("older answers first") << "older first";
        QTest::newRow("older fails late") << "older fails";
    }

    void olderBuildResultIsDiscarded()
    {
        QFETCH(QString, order);
        Container c;
        QStringList seen;
        auto sub = c.listen(remoteProvider, [&](const AsyncValue<int> &v) { seen << describe(v); });
        c.invalidate(remoteProvider); // watched: rebuilds while the first load is out
        QCOMPARE(g_replies.count(), 2);
        if (order == u"newer first") {
            g_replies.answer(1, 20);
            g_replies.answer(0, 10);
        } else if (order == u"older first") {
            // Reply 0 belongs to the superseded build. It must be ignored even while no newer
            // result is there, so the cell goes on loading until reply 1.
            g_replies.answer(0, 10);
            g_replies.answer(1, 20);
        } else {
            g_replies.answer(1, 20);
            g_replies.fail(0, failure("late"));
        }
        QCOMPARE(describe(c.read(remoteProvider)), QStringLiteral("data:20"));
        // Listened to without the initial delivery, and the rebuild leaves the cell loading as
        // before, so 20 is the single thing to report.
        QCOMPARE(seen, (QStringList{"data:20"}));
    }

    void dependencyChangeRebuildsTheDependent()
    {
        Container c;
        auto sub = c.listen(orgDataProvider, [](const AsyncValue<int> &) {});
        QCOMPARE(g_replies.key(0), QStringLiteral("o1"));
        c.notifier(orgProvider).set(QStringLiteral("o2"));
        QCOMPARE(g_replies.count(), 2);
        QCOMPARE(g_replies.key(1), QStringLiteral("o2"));
        g_replies.answer(1, 2);
        g_replies.answer(0, 1); // the first organisation's reply comes too late
        QCOMPARE(describe(c.read(orgDataProvider)), QStringLiteral("data:2"));
        // An equal id is no change, so the dependent is not rebuilt and no third request goes out.
        c.notifier(orgProvider).set(QStringLiteral("o2"));
        QCOMPARE(g_replies.count(), 2);
    }

    void dependentAwaitsAnAsyncCell()
    {
        Container c;
        auto task = c.future(doubledProvider);
        // Asking for the future starts the chain without a listener: doubledProvider builds, and
        // its wait makes remoteProvider send request 0.
        QCOMPARE(g_replies.count(), 1);
        g_replies.answer(0, 21);
        QCOMPARE(qmtest::wait(std::move(task)), 42);
        // A new value of the dependency reaches the dependent.
        auto sub = c.listen(doubledProvider, [](const AsyncValue<int> &) {});
        // The subscription keeps doubledProvider watched, and through it remoteProvider, so this
        // starts request 1 right away; 5 then gives 10.
        c.invalidate(remoteProvider);
        g_replies.answer(1, 5);
        QCOMPARE(qmtest::wait(c.future(doubledProvider)), 10);
    }

    void invalidateBuildsWhenWatchedElseAtNextRead_data()
    {
        QTest::addColumn<bool>("watched");
        QTest::newRow("watched") << true;
        QTest::newRow("only read") << false;
    }

    void invalidateBuildsWhenWatchedElseAtNextRead()
    {
        QFETCH(bool, watched);
        Container c;
        Subscription sub;
        if (watched)
            sub = c.listen(remoteProvider, [](const AsyncValue<int> &) {});
        else
            c.read(remoteProvider);
        g_replies.answer(0, 1);
        c.invalidate(remoteProvider);
        // Unwatched, the cell is just marked stale and stays at one request; the read below then
        // sends the second. Watched, that read finds the second already out and adds none.
        QCOMPARE(g_replies.count(), watched ? 2 : 1);
        const AsyncValue<int> now = c.read(remoteProvider);
        QCOMPARE(g_replies.count(), 2);
        QVERIFY(now.isRefreshing());
        QCOMPARE(now.value(), 1);
    }

    void refreshCompletesWithTheNewValue_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("new value") << false;
        QTest::newRow("failed build") << true;
    }

    void refreshCompletesWithTheNewValue()
    {
        QFETCH(bool, fails);
        Container c;
        c.read(remoteProvider);
        g_replies.answer(0, 1);
        auto task = c.refresh(remoteProvider);
        // The second request is out before the task is waited for: refresh() builds at once,
        // though nobody listens.
        QCOMPARE(g_replies.count(), 2);
        if (!fails) {
            g_replies.answer(1, 7);
            QCOMPARE(qmtest::wait(std::move(task)), 7);
            return;
        }
        g_replies.fail(1, std::make_exception_ptr(qm::ApiError(503, QStringLiteral("error"), QString())));
        const std::exception_ptr f = qmtest::failureOf(std::move(task));
        // A null pointer here would mean that the task succeeded, and rethrowing it is undefined,
        // so the test stops first.
        QVERIFY(f);
        try {
            std::rethrow_exception(f);
        } catch (const qm::ApiError &e) {
            QCOMPARE(e.status, 503);
        } catch (...) {
            QFAIL("not the build's failure");
        }
        QCOMPARE(c.read(remoteProvider).value(), 1); // the old data stays beside the error
    }

    void waitingOutlivesTheContainer()
    {
        auto c = std::make_unique<Container>();
        auto task = c->future(remoteProvider);
        // Reply 0 is still open and stays so. Destroying the container has to end the wait with a
        // failure, or the caller would wait for an answer that cannot come.
        c.reset();
        QVERIFY(qmtest::failureOf(std::move(task), 2000) != nullptr);
    }

    void familySharesCellsByValue_data()
    {
        QTest::addColumn<QString>("siteA");
        QTest::addColumn<int>("daysA");
        QTest::addColumn<QString>("siteB");
        QTest::addColumn<int>("daysB");
        QTest::newRow("equal records") << "s1" << 7 << "s1" << 7;
        QTest::newRow("other days") << "s1" << 7 << "s1" << 30;
        QTest::newRow("other site") << "s1" << 7 << "s2" << 7;
    }

    void familySharesCellsByValue()
    {
        QFETCH(QString, siteA);
        QFETCH(int, daysA);
        QFETCH(QString, siteB);
        QFETCH(int, daysB);
        const bool same = siteA == siteB && daysA == daysB;
        Container c;
        const Provider<QString> a = windowFamily(Window{siteA, daysA});
        const Provider<QString> b = windowFamily(Window{QString(siteB), daysB}); // a fresh, equal key
        QCOMPARE(a == b, same);
        QCOMPARE(c.read(a).value(), QStringLiteral("%1/%2").arg(siteA).arg(daysA));
        QCOMPARE(c.read(b).value(), QStringLiteral("%1/%2").arg(siteB).arg(daysB));
        QCOMPARE(g_windowBuilds, same ? 1 : 2);
    }

    void invalidatingAFamilyRebuildsEachCell()
    {
        Container c;
        auto subA = c.listen(siteFamily(QStringLiteral("a")), [](const AsyncValue<int> &) {});
        auto subB = c.listen(siteFamily(QStringLiteral("b")), [](const AsyncValue<int> &) {});
        c.invalidate(siteFamily);
        QCOMPARE(g_replies.count(), 4);
        QStringList keys;
        // Replies 0 and 1 are the first loads; 2 and 3 come from the invalidation. The test leaves
        // open in which order the family's cells rebuild, hence the sort.
        for (int i = 2; i < 4; ++i)
            keys << g_replies.key(i);
        keys.sort();
        QCOMPARE(keys, (QStringList{"a", "b"}));
    }

    void notifierTellsItsListeners()
    {
        Container c;
        QList<int> seen;
        auto sub = c.listen(
            counterProvider, [&](const AsyncValue<int> &v) { seen << v.value(); }, true);
        auto &counter = c.notifier(counterProvider);
        counter.add(1);
        counter.add(0); // the same state is not news
        counter.add(2);
        QCOMPARE(seen, (QList<int>{0, 1, 3}));
        QCOMPARE(c.read(counterProvider).value(), 3);
    }

    void notifierRebuildsKeepingItsController()
    {
        Container c;
        auto sub = c.listen(scaledProvider, [](const AsyncValue<int> &) {});
        Scaled *before = &c.notifier(scaledProvider);
        c.notifier(counterProvider).add(2);
        QCOMPARE(c.read(scaledProvider).value(), 20);
        // A rebuild calls build() on the same controller, so the reference taken before the change
        // still names it, and its own counter shows both builds.
        QCOMPARE(&c.notifier(scaledProvider), before);
        QCOMPARE(before->builds, 2);
    }

    void autoDisposal_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("listen");   // else only read
        QTest::addColumn<bool>("comeBack"); // a reader returns within the keep-alive
        QTest::addColumn<int>("minLifeMs"); // after the last reader left
        QTest::addColumn<bool>("disposes");
        QTest::newRow("no keep-alive") << "plain" << true << false << 0 << true;
        QTest::newRow("kept for the keep-alive") << "cached" << true << false << 200 << true;
        QTest::newRow("kept after a read") << "cached" << false << false << 200 << true;
        QTest::newRow("returning reader cancels the countdown") << "cached" << true << true << 200 << true;
        QTest::newRow("not auto-disposing") << "kept" << true << false << 0 << false;
    }

    void autoDisposal()
    {
        QFETCH(QString, cell);
        QFETCH(bool, listen);
        QFETCH(bool, comeBack);
        QFETCH(int, minLifeMs);
        QFETCH(bool, disposes);
        const Provider<int> &p = cellNamed(cell);
        Container c({}, 200ms);
        // Closing at once makes this the last reader leaving; a plain read counts as a reader that
        // has already left.
        if (listen)
            c.listen(p, [](const AsyncValue<int> &) {}).close();
        else
            c.read(p);
        QElapsedTimer left;
        left.start();
        if (comeBack) {
            // Back before the event loop runs again: however loaded the machine, the countdown
            // has not run out (a pause here let a stall of 100 ms dispose the cell meanwhile).
            auto again = c.listen(p, [](const AsyncValue<int> &) {});
            qmtest::expectNothingFor(300); // beyond the first countdown
            QVERIFY(c.contains(p));
            again.close();
            // The countdown starts from the beginning when the returned reader leaves, so the life
            // is measured from here.
            left.restart();
        }
        if (!disposes) {
            qmtest::expectNothingFor(300);
            QVERIFY(c.contains(p));
            QCOMPARE(g_disposed, 0);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!c.contains(p), 3000);
        // The tenth is slack for the clock starting just after the reader left and for timers
        // firing a little early: 200 ms rows need 180, and rows with 0 pass at any time.
        QVERIFY2(left.elapsed() >= minLifeMs * 9 / 10, qPrintable(QString::number(left.elapsed())));
        QCOMPARE(g_disposed, 1);
        // One build up to here: the returning reader found the kept cell and did not rebuild it.
        QCOMPARE(g_builds, 1);
        c.read(p); // a new reader builds it anew
        QCOMPARE(g_builds, 2);
    }

    void refreshEveryRefetchesWhileWatched()
    {
        Container c;
        auto sub = c.listen(tickingProvider, [](const AsyncValue<int> &) {});
        // The first build counts as tick 1, so 4 takes three refreshes, about 180 ms at 60 ms
        // each; the limit leaves room for a loaded machine.
        QTRY_VERIFY_WITH_TIMEOUT(g_ticks >= 4, 3000);
        sub.close();
        const int ticks = g_ticks;
        // About four periods: a refresh still running after close() would have raised the count.
        qmtest::expectNothingFor(250);
        QCOMPARE(g_ticks, ticks); // unwatched: stale, rebuilt at the next read only
        QCOMPARE(c.read(tickingProvider).value(), ticks + 1);
    }

    void cellWatchingItselfFails()
    {
        Container c;
        const AsyncValue<int> v = c.read(selfWatchingProvider);
        // The cycle ends up as an error of the cell instead of endless recursion; with no data
        // beside it, value() throws that error.
        QVERIFY(v.hasError());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, v.value());
    }
};

QM_TEST_GUILESS_MAIN(StateContainerTest)
#include "state_container_test.moc"
