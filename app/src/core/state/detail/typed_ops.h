#pragma once
// Typed operations on a container's cells, shared by Container, Ref and Watcher.
#include "core/state/async_value.h"
#include "core/state/detail/container_core.h"
#include "core/state/detail/value_element.h"
#include "core/state/subscription.h"
#include <QCoro/QCoroTask>
#include <coroutine>
#include <stdexcept>

namespace qm::state {
template <class T>
class Provider;
}

namespace qm::state::detail {

template <class T>
ValueElement<T> &typedElement(ElementBase &element)
{
    return static_cast<ValueElement<T> &>(element);
}

template <class T>
AsyncValue<T> readState(ContainerCore &core, const Provider<T> &p)
{
    return typedElement<T>(core.readElement(p.def())).state();
}

template <class T>
Subscription listenTo(ContainerCore &core, const Provider<T> &p, Listener<T> f, bool fireImmediately, std::function<void()> onGone = {})
{
    auto &element = typedElement<T>(core.readElement(p.def()));
    ValueElement<T> *typed = &element;
    const quint64 id = element.addListener(
        [typed, f] {
            const AsyncValue<T> now = typed->state();
            f(now);
        },
        std::move(onGone));
    Subscription sub(core.weak_from_this(), p.def().get(), id);
    if (fireImmediately) {
        const AsyncValue<T> now = element.state();
        f(now);
    }
    return sub;
}

// A one-time wake-up for a suspended coroutine. It resumes from the event loop, never from
// inside the container's notification that woke it.
struct Wakeup {
    std::coroutine_handle<> handle;
    bool woken = false;
    void wake();
};

struct WakeupAwaiter {
    std::shared_ptr<Wakeup> wakeup;
    bool await_ready() const noexcept { return wakeup->woken; }
    void await_suspend(std::coroutine_handle<> h) noexcept { wakeup->handle = h; }
    void await_resume() const noexcept {}
};

[[noreturn]] void throwContainerGone();

// The cell's next settled value (data or final error), listening while it waits so that
// the cell stays alive.
template <class T>
QCoro::Task<T> settledValue(std::weak_ptr<ContainerCore> weakCore, Provider<T> p)
{
    std::optional<AsyncValue<T>> settled;
    bool gone = false;
    auto wakeup = std::make_shared<Wakeup>();
    Subscription sub;
    {
        auto core = weakCore.lock();
        if (!core)
            throwContainerGone();
        const AsyncValue<T> now = readState(*core, p);
        if (!now.isLoading()) {
            settled = now;
        } else {
            sub = listenTo<T>(
                *core, p,
                [wakeup, s = &settled](const AsyncValue<T> &v) {
                    if (!v.isLoading() && !wakeup->woken) {
                        *s = v;
                        wakeup->wake();
                    }
                },
                false,
                [wakeup, g = &gone] {
                    *g = true;
                    wakeup->wake();
                });
        }
    } // the container must not be kept alive by a waiting frame
    if (!settled) {
        // A local awaiter: g++ 12 destroys an aggregate built inside co_await twice.
        WakeupAwaiter awaiter{wakeup};
        co_await awaiter;
    }
    sub.close();
    if (gone && !settled)
        throwContainerGone();
    if (settled->hasError()) // even with older data beside it
        std::rethrow_exception(settled->error());
    co_return settled->value();
}

} // namespace qm::state::detail
