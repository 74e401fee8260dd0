#pragma once
// Waiting for a task in a test. QCoro::waitFor hangs when the task throws, so the
// task is wrapped in one that catches inside and the failure is rethrown here.
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>
#include <exception>
#include <memory>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>

namespace qmtest {

// How many times longer than asked a wait for a condition may take: QM_TEST_TIME_FACTOR,
// 1 without it.
int timeFactor();

// Runs the event loop until `done` holds (true) or the time is up (false, after `timeoutMs`
// times timeFactor()). A caller always checks it: QVERIFY(spinUntil(...)) in a test function,
// QM_WAIT_OR_FAIL in a helper.
[[nodiscard]] bool spinUntil(const std::function<bool()> &done, int timeoutMs);

// A deliberate "nothing happens within `ms`": runs the event loop for that long, so that what
// must not happen (a request, a toast, a second call) has had its chance; the check follows.
// The tests' one fixed wait: anything that is to happen is waited for as a condition.
void expectNothingFor(int ms);

// Lets queued work happen (posted events, queued calls, zero-time timers, and what they
// queue in turn), then deferred deletions: a trip through the queue, not a time.
void settle();

// True once no finite animation under `root` (its own, its children's; every window's without
// one) is running: a fade, an entrance, a hover. Endless ones (a spinner) are not waited for.
[[nodiscard]] bool animationsDone(const QObject *root = nullptr);

// In a helper that returns a value, where QVERIFY cannot return: when the wait runs out, the
// running test fails with what it waited for and the helper goes on.
#define QM_WAIT_OR_FAIL(...)                                                                                                               \
    do {                                                                                                                                   \
        if (!qmtest::spinUntil(__VA_ARGS__))                                                                                               \
            QTest::qFail("timed out waiting: spinUntil(" #__VA_ARGS__ ")", __FILE__, __LINE__);                                            \
    } while (false)

// A wait that runs out names the line that waited: a test program waits on many tasks.
[[noreturn]] inline void unfinished(const std::source_location &where)
{
    throw std::runtime_error(std::string("task did not finish in time: waited at ") + where.file_name() + ":"
                             + std::to_string(where.line()));
}

// What a task left once it ended, shared with the coroutine that awaits it: a wait that runs
// out returns while that coroutine is still suspended, and it must not write into the stack
// of a call that has returned when the task ends later.
template <class T>
struct WaitOutcome {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    std::exception_ptr failure;
    bool finished = false;
};

// A task under way and what it will have left.
template <class T>
struct Started {
    std::shared_ptr<WaitOutcome<T>> outcome;
    QCoro::Task<> running;
};

// Starts the task without waiting for it; `outcome->finished` tells when it has ended.
template <class T>
Started<T> startTask(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<WaitOutcome<T>>();
    auto into = [](QCoro::Task<T> t, std::shared_ptr<WaitOutcome<T>> o) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(t);
            else
                o->result.emplace(co_await std::move(t));
        } catch (...) {
            o->failure = std::current_exception();
        }
        o->finished = true;
    };
    auto running = into(std::move(task), outcome);
    return {std::move(outcome), std::move(running)};
}

template <class T>
T wait(QCoro::Task<T> task, int timeoutMs = 10000, std::source_location where = std::source_location::current())
{
    const Started<T> started = startTask(std::move(task));
    const auto &outcome = started.outcome;
    if (!spinUntil([&outcome] { return outcome->finished; }, timeoutMs))
        unfinished(where);
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->result);
}

// Runs the task and gives its failure (or null when it succeeded).
template <class T>
std::exception_ptr failureOf(QCoro::Task<T> task, int timeoutMs = 10000, std::source_location where = std::source_location::current())
{
    try {
        wait(std::move(task), timeoutMs, where);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace qmtest
