/*
 * Files callbacks, timers and keep-alive states into the lists of one build's scope, and reads a
 * null scope or a null `element` in it as the end of that build. Registration goes through
 * element(), which throws once the build is over; onDispose and invalidateSelf test mounted()
 * instead and accept a stale Ref.
 */
#include "core/state/ref.h"
#include <QTimer>

namespace qm::state {

detail::ElementBase &Ref::element() const
{
    if (!mounted())
        throw StaleRefError();
    return *m_scope->element;
}

void Ref::onDispose(std::function<void()> f)
{
    if (!mounted()) {
        f();
        return;
    }
    m_scope->onDispose.push_back(std::move(f));
}

void Ref::onCancel(std::function<void()> f)
{
    // Called for its throw alone: past this line m_scope is non-null and may be dereferenced.
    element();
    m_scope->onCancel.push_back(std::move(f));
}

void Ref::onResume(std::function<void()> f)
{
    element();
    m_scope->onResume.push_back(std::move(f));
}

KeepAliveLink Ref::keepAlive()
{
    element();
    auto state = std::make_shared<detail::KeepAliveState>();
    state->scope = m_scope;
    m_scope->links.push_back(state);
    return KeepAliveLink(std::move(state));
}

void Ref::cacheFor() { cacheFor(element().core().keepAlive()); }

void Ref::cacheFor(std::chrono::milliseconds duration)
{
    auto &self = element();
    KeepAliveLink link = keepAlive();
    detail::TimerPtr owned = detail::makeTimer(duration);
    QTimer *timer = owned.get();
    QObject::connect(timer, &QTimer::timeout, timer, [link]() mutable { link.close(); });
    m_scope->timers.push_back(std::move(owned));
    // The hooks live in this build's scope, which also owns the timer.
    onCancel([timer] { timer->start(); });
    // start() after a stop() counts the full duration again, not the remainder.
    onResume([timer] { timer->stop(); });
    if (!self.hasListeners()) // read without listening: the countdown starts now
        timer->start();
}

void Ref::refreshEvery(std::chrono::milliseconds interval)
{
    element();
    detail::TimerPtr owned = detail::makeTimer(interval);
    QTimer *timer = owned.get();
    // Weak, because the scope owns the timer: a strong pointer in the timer's slot would close a
    // cycle and keep both alive.
    std::weak_ptr<detail::BuildScope> weak = m_scope;
    QObject::connect(timer, &QTimer::timeout, timer, [weak] {
        if (auto scope = weak.lock(); scope && scope->element)
            scope->element->invalidate();
    });
    m_scope->timers.push_back(std::move(owned));
    timer->start();
}

void Ref::invalidateSelf()
{
    if (mounted())
        m_scope->element->invalidate();
}

} // namespace qm::state
