#pragma once
// Replies that a test hands to builds waiting for them, one per call, in any order.
#include <QCoro/QCoroTask>
#include <QString>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace qmtest {

template <class T>
class Replies {
public:
    struct Call {
        QString key;
        std::coroutine_handle<> handle;
        std::optional<T> value;
        std::exception_ptr error;
        bool answered = false;
    };

    // Suspends until the test answers this call.
    QCoro::Task<T> next(QString key)
    {
        auto call = std::make_shared<Call>();
        call->key = std::move(key);
        m_calls.push_back(call);
        return wait(call);
    }

    int count() const { return int(m_calls.size()); }
    const QString &key(int i) const { return m_calls.at(i)->key; }
    void answer(int i, T value) { resolve(i, std::move(value), nullptr); }
    void fail(int i, std::exception_ptr error) { resolve(i, std::nullopt, std::move(error)); }
    // Ends the calls still waiting with an error, so that no build's frame is left suspended
    // (a test's container is gone by then: the builds end without storing anything).
    void clear()
    {
        const auto calls = std::move(m_calls);
        m_calls.clear();
        for (const auto &call : calls)
            if (!call->answered)
                resolve(*call, std::nullopt, std::make_exception_ptr(std::runtime_error("the test ended")));
    }

private:
    struct Awaiter {
        std::shared_ptr<Call> call;
        bool await_ready() const noexcept { return call->answered; }
        void await_suspend(std::coroutine_handle<> h) noexcept { call->handle = h; }
        void await_resume() const noexcept {}
    };

    static QCoro::Task<T> wait(std::shared_ptr<Call> call)
    {
        Awaiter awaiter{call}; // not built inside co_await: g++ 12 destroys it twice
        co_await awaiter;
        if (call->error)
            std::rethrow_exception(call->error);
        co_return *call->value;
    }

    void resolve(int i, std::optional<T> value, std::exception_ptr error)
    {
        auto call = m_calls.at(i);
        resolve(*call, std::move(value), std::move(error));
    }

    static void resolve(Call &call, std::optional<T> value, std::exception_ptr error)
    {
        if (call.answered)
            return;
        call.value = std::move(value);
        call.error = std::move(error);
        call.answered = true;
        if (call.handle)
            call.handle.resume();
    }

    std::vector<std::shared_ptr<Call>> m_calls;
};

} // namespace qmtest
