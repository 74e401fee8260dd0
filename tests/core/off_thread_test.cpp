// Work handed to the thread pool: its result, or what it threw, comes back to the coroutine
// that awaits it, on that coroutine's own thread.
#include "test_main.h"
#include "core/api/off_thread.h"
#include "task_wait.h"
#include <QThread>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// The thread the work ran on and the thread the awaiting coroutine went on with.
QCoro::Task<std::pair<QThread *, QThread *>> threadsOf()
{
    const std::function<QThread *()> work = [] { return QThread::currentThread(); };
    QThread *const ran = co_await qm::api::offThread(work);
    co_return std::pair(ran, QThread::currentThread());
}

QCoro::Task<int> failing()
{
    const std::function<int()> work = []() -> int { throw std::runtime_error("decoding failed"); };
    co_return co_await qm::api::offThread(work);
}

} // namespace

class OffThreadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runsOnAnotherThreadAndResumesOnTheCallers()
    {
        const auto [ran, after] = qmtest::wait(threadsOf());
        QVERIFY(ran);
        QVERIFY(ran != QThread::currentThread());
        QCOMPARE(after, QThread::currentThread());
    }

    void whatTheWorkThrowsReachesTheAwaiter()
    {
        try {
            qmtest::wait(failing());
            QFAIL("no failure");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QByteArray(e.what()), QByteArray("decoding failed"));
        }
    }

    // Many at once: each awaiter gets its own result.
    void manyAtOnce()
    {
        std::vector<QCoro::Task<int>> tasks;
        for (int i = 0; i < 64; ++i) {
            const std::function<int()> work = [i] { return i * i; };
            tasks.push_back(qm::api::offThread(work));
        }
        for (int i = 0; i < 64; ++i)
            QCOMPARE(qmtest::wait(std::move(tasks[i])), i * i);
    }
};

QM_TEST_MAIN(OffThreadTest)
#include "off_thread_test.moc"
