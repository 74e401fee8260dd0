#pragma once
#include "core/state/async_value.h"
#include "core/state/detail/container_core.h"
#include "core/state/detail/typed_ops.h"
#include "core/state/family.h"
#include "core/state/notifier.h"
#include "core/state/options.h"
#include "core/state/provider.h"
#include "core/state/subscription.h"
#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <memory>

namespace qm::state {

// Holds the cells' values. Everything happens on the thread's event loop; values are copied
// out, never referenced.
class Container {
public:
    explicit Container(RetryPolicy retry = {}, std::chrono::milliseconds keepAlive = kDefaultKeepAlive);
    ~Container();
    Container(const Container &) = delete;
    Container &operator=(const Container &) = delete;

    // The duration of Ref::cacheFor() without an argument.
    std::chrono::milliseconds keepAlive() const;
    void setKeepAlive(std::chrono::milliseconds duration);

    // The current value, building the cell when needed.
    template <class T>
    AsyncValue<T> read(const Provider<T> &p)
    {
        return detail::readState(*m_core, p);
    }

    // Calls `f` on every change (and at once when asked) until the subscription ends.
    template <class T>
    [[nodiscard]] Subscription listen(const Provider<T> &p, Listener<T> f, bool fireImmediately = false)
    {
        return detail::listenTo<T>(*m_core, p, std::move(f), fireImmediately);
    }

    // Rebuilds the cell now when something listens to it, otherwise at its next read.
    template <class T>
    void invalidate(const Provider<T> &p)
    {
        m_core->invalidate(p.def().get());
    }
    template <class Arg, class T>
    void invalidate(const Family<Arg, T> &family)
    {
        for (const auto &p : family.alive())
            invalidate(p);
    }

    // Rebuilds the cell now; completes with the new value or fails with the build's failure
    // (after the retries the policy allows).
    template <class T>
    QCoro::Task<T> refresh(const Provider<T> &p)
    {
        m_core->obtain(p.def()).rebuild();
        return detail::settledValue<T>(m_core, p);
    }

    // The cell's value once it is not loading: data, or the failure thrown.
    template <class T>
    QCoro::Task<T> future(const Provider<T> &p)
    {
        return detail::settledValue<T>(m_core, p);
    }

    template <class C>
    C &notifier(const NotifierProvider<C> &p)
    {
        return static_cast<detail::NotifierElement<C> &>(m_core->readElement(p.def())).controller();
    }

    // Whether the cell exists (built and not disposed).
    template <class T>
    bool contains(const Provider<T> &p) const
    {
        return m_core->find(p.def().get()) != nullptr;
    }

    const std::shared_ptr<detail::ContainerCore> &core() const { return m_core; }

private:
    std::shared_ptr<detail::ContainerCore> m_core;
};

} // namespace qm::state
