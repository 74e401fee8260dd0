#pragma once
#include "core/state/async_value.h"
#include "core/state/detail/typed_ops.h"
#include "core/state/keep_alive_link.h"
#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace qm::state {

template <class T>
class Provider;
template <class C>
class NotifierProvider;
namespace detail {
template <class C>
class NotifierElement;
}

// Thrown by a Ref whose build was superseded by a rebuild or whose cell was disposed.
class StaleRefError : public std::logic_error {
public:
    StaleRefError() : std::logic_error("the cell was rebuilt or disposed") {}
};

// A cell's view of the container during one build. Everything it registers (dependencies,
// listeners, timers, keep-alive links, disposal callbacks) belongs to that build and ends
// when the cell rebuilds or is disposed.
class Ref {
public:
    explicit Ref(std::shared_ptr<detail::BuildScope> scope) : m_scope(std::move(scope)) {}

    // False once this build is superseded or the cell is gone.
    bool mounted() const { return m_scope && m_scope->element; }

    // The other cell's value; a change of it rebuilds this cell.
    template <class T>
    AsyncValue<T> watch(const Provider<T> &p)
    {
        auto &self = element();
        auto &dep = self.core().obtain(p.def());
        dep.ensureBuilt();
        element(); // building `dep` may have ended this build
        self.dependOn(dep);
        return detail::typedElement<T>(dep).state();
    }

    // The other cell's settled value (awaiting it while it loads), as a dependency.
    template <class T>
    QCoro::Task<T> future(const Provider<T> &p)
    {
        watch(p);
        return detail::settledValue<T>(element().core().weak_from_this(), p);
    }

    // The other cell's value, without depending on it.
    template <class T>
    AsyncValue<T> read(const Provider<T> &p)
    {
        return detail::readState(element().core(), p);
    }

    // The controller of a notifier cell, without depending on it.
    template <class C>
    C &notifier(const NotifierProvider<C> &p)
    {
        auto &e = element().core().readElement(p.def());
        return static_cast<detail::NotifierElement<C> &>(e).controller();
    }

    // Calls `f` on every change of the other cell, until this build ends.
    template <class T>
    void listen(const Provider<T> &p, Listener<T> f, bool fireImmediately = false)
    {
        auto &self = element();
        auto sub = detail::listenTo<T>(self.core(), p, std::move(f), fireImmediately);
        if (m_scope->element) // f may have ended this build
            m_scope->subscriptions.push_back(std::move(sub));
    }

    template <class T>
    void invalidate(const Provider<T> &p)
    {
        element().core().invalidate(p.def().get());
    }

    // Runs when this build ends: at the cell's rebuild or disposal. On a stale Ref, at once.
    void onDispose(std::function<void()> f);
    // When the last listener leaves / when one comes back.
    void onCancel(std::function<void()> f);
    void onResume(std::function<void()> f);

    KeepAliveLink keepAlive();
    // Keeps the cell for `duration` after its last listener left (the container's
    // keep-alive duration when not given); a returning listener cancels the countdown.
    void cacheFor();
    void cacheFor(std::chrono::milliseconds duration);
    // Invalidates the cell once, `interval` from now, unless it rebuilds before.
    void refreshEvery(std::chrono::milliseconds interval);
    void invalidateSelf();

private:
    detail::ElementBase &element() const;

    std::shared_ptr<detail::BuildScope> m_scope;
};

} // namespace qm::state
