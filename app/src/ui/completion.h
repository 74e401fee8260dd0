#pragma once
#include <QTimer>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace qm::ui {

// A result that a view hands to the coroutine waiting for it (a dialog's answer, a
// sheet's value). The first `complete` wins; the waiter resumes in a later turn of the
// event loop, so the view that completed it can finish its own event first.
template <class T>
class Completion {
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };

public:
    Completion() : m_state(std::make_shared<State>()) {}

    bool isDone() const { return m_state->value.has_value(); }

    void complete(T value)
    {
        if (m_state->value)
            return;
        m_state->value.emplace(std::move(value));
        if (auto h = std::exchange(m_state->waiter, {}))
            QTimer::singleShot(0, [h] { h.resume(); });
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
        T await_resume() { return std::move(*state->value); }
    };
    Awaiter wait() const { return Awaiter{m_state}; }

private:
    std::shared_ptr<State> m_state;
};

} // namespace qm::ui
