#pragma once
// Waiting for a task in a test. QCoro::waitFor hangs when the task throws, so the
// task is wrapped in one that catches inside and the failure is rethrown here.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QCoro/QCoroTask>
#include <exception>
#include <optional>
#include <stdexcept>

namespace qmtest {

// True when done() held before the time ran out.
bool spinUntil(const std::function<bool()> &done, int timeoutMs);

template <class T>
T wait(QCoro::Task<T> task, int timeoutMs = 10000)
{
    std::exception_ptr failure;
    bool finished = false;
    if constexpr (std::is_void_v<T>) {
        auto wrapper = [](QCoro::Task<T> t, std::exception_ptr *f, bool *fin) -> QCoro::Task<> {
            try { co_await std::move(t); } catch (...) { *f = std::current_exception(); }
            *fin = true;
        };
        auto w = wrapper(std::move(task), &failure, &finished);
        spinUntil([&] { return finished; }, timeoutMs);
        if (!finished) throw std::runtime_error("task did not finish in time");
        if (failure) std::rethrow_exception(failure);
    } else {
        std::optional<T> result;
        auto wrapper = [](QCoro::Task<T> t, std::optional<T> *r, std::exception_ptr *f, bool *fin) -> QCoro::Task<> {
            try { r->emplace(co_await std::move(t)); } catch (...) { *f = std::current_exception(); }
            *fin = true;
        };
        auto w = wrapper(std::move(task), &result, &failure, &finished);
        spinUntil([&] { return finished; }, timeoutMs);
        if (!finished) throw std::runtime_error("task did not finish in time");
        if (failure) std::rethrow_exception(failure);
        return std::move(*result);
    }
}

// Runs the task and gives its failure (or null when it succeeded).
template <class T>
std::exception_ptr failureOf(QCoro::Task<T> task, int timeoutMs = 10000)
{
    try { wait(std::move(task), timeoutMs); } catch (...) { return std::current_exception(); }
    return nullptr;
}

} // namespace qmtest
