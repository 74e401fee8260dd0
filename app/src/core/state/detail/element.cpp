/*
 * Carries one cell through building, change, failure, retry and disposal. Each build goes through
 * rebuildFor(), which closes the previous BuildScope, opens a new one and lets the subclass's
 * runBuild() fill it. A changed state then goes out through notifyChanged(), while a failure comes
 * back through buildFailed(), which may arm a timer that re-enters rebuildFor(). Work that must
 * wait until the current call has unwound, such as a deferred invalidation or an idle disposal, is
 * posted to the container.
 */
#include "core/state/detail/element.h"
#include "core/logging.h"
#include "core/state/detail/container_core.h"
#include <QDebug>
#include <QTimer>
#include <algorithm>
#include <stdexcept>

namespace qm::state::detail {

void TimerDeleter::operator()(QTimer *timer) const
{
    timer->stop();
    timer->deleteLater();
}

TimerPtr makeTimer(std::chrono::milliseconds interval)
{
    TimerPtr timer(new QTimer);
    timer->setSingleShot(true);
    timer->setInterval(interval);
    timer->setTimerType(Qt::PreciseTimer);
    return timer;
}

namespace {
QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}
} // namespace

ElementBase::ElementBase(ContainerCore &core, std::shared_ptr<const ProviderDefBase> def)
    : m_core(core), m_def(std::move(def)), m_uid(core.nextId())
{
}

ElementBase::~ElementBase() = default;

QString ElementBase::name() const { return m_def->options.name.isEmpty() ? QStringLiteral("cell") : m_def->options.name; }

// Logs and drops whatever a callback throws, so one failing hook cannot cut short the loop or
// teardown that called it.
void ElementBase::runGuarded(const std::function<void()> &f, const char *what) const
{
    try {
        f();
    } catch (...) {
        logging::warning(lcState()) << QStringLiteral("[state] %1 of %2 failed:").arg(QLatin1String(what), name())
                                    << failureText(std::current_exception());
    }
}

void ElementBase::ensureBuilt()
{
    // Still set while the synchronous part of a build runs: if A reads B and B reads A, the second
    // read of A throws here instead of recursing.
    if (m_building)
        throw std::logic_error(("dependency cycle at " + name()).toStdString());
    if (m_built && !m_dirty)
        return;
    rebuildFor(Reason::Fresh);
}

void ElementBase::rebuild() { rebuildFor(Reason::Fresh); }

void ElementBase::invalidate()
{
    if (m_disposed || !m_built)
        return;
    if (m_building) {
        m_pendingInvalidate = true;
        return;
    }
    if (hasListeners()) {
        rebuildFor(Reason::Fresh);
        return;
    }
    // Nobody is looking: drop the build (and a load in flight) and build again when read.
    stopRetry();
    m_retries = 0;
    closeScope();
    // m_built stays true and the old state stays in place; this flag alone makes ensureBuilt()
    // build again.
    m_dirty = true;
    maybeScheduleDispose();
}

void ElementBase::rebuildFor(Reason reason)
{
    if (m_disposed)
        return;
    if (m_building) { // asked from inside this cell's own build: once it is over
        m_pendingInvalidate = true;
        return;
    }
    m_building = true;
    // A retry keeps the count, so the policy sees 0, 1, 2 over the failures of one load; a fresh
    // build starts again at 0.
    if (reason != Reason::Retry) {
        stopRetry();
        m_retries = 0;
    }
    // setState() stays silent while m_building is set, so the state is saved here and compared
    // after runBuild(), which turns several steps into one notification.
    captureState();
    closeScope();
    m_dirty = false;
    m_built = true;
    m_scope = std::make_shared<BuildScope>(this);
    runBuild();
    m_building = false;
    if (!m_disposed && changedSinceCapture())
        notifyChanged();
    if (m_pendingInvalidate) {
        m_pendingInvalidate = false;
        // Posted, not called, so a build that invalidates its own cell yields to the event loop
        // between rounds instead of recursing.
        m_core.post(*this, [](ElementBase &e) { e.invalidate(); });
    }
    maybeScheduleDispose();
}

void ElementBase::closeScope()
{
    if (!m_scope)
        return;
    // Moved out first: a callback that re-enters finds no scope, so nothing is released twice.
    std::shared_ptr<BuildScope> scope = std::move(m_scope);
    scope->element = nullptr;
    scope->onCancel.clear();
    scope->onResume.clear();
    auto callbacks = std::move(scope->onDispose);
    for (const auto &f : callbacks)
        runGuarded(f, "onDispose");
    scope->timers.clear();
    // Handles may outlive the build; marking their shared state closed makes a later close() do
    // nothing.
    for (const auto &link : scope->links)
        link->open = false;
    scope->links.clear();
    scope->subscriptions.clear();
    auto dependencies = std::move(scope->dependencies);
    // A dependency left without listeners only queues its disposal check, so a rebuild that
    // watches it again in the same turn keeps it.
    for (ElementBase *dep : dependencies)
        dep->removeDependent(this);
}

void ElementBase::stopRetry() { m_retryTimer.reset(); }

// With a policy giving 200 ms for 0 retries and nothing for 1, the first failure waits 200 ms and
// the second resets the count and settles on the error. A policy that throws leaves the delay
// empty, which also settles.
void ElementBase::buildFailed(std::exception_ptr failure)
{
    const RetryPolicy &policy = m_def->options.retry ? m_def->options.retry : m_core.retryPolicy();
    std::optional<std::chrono::milliseconds> delay;
    if (policy)
        runGuarded([&] { delay = policy(m_retries, failure); }, "retry policy");
    if (!delay) {
        m_retries = 0;
        enterFailed(failure);
        return;
    }
    ++m_retries;
    enterRetryWait();
    m_retryTimer = makeTimer(*delay);
    QObject::connect(m_retryTimer.get(), &QTimer::timeout, m_retryTimer.get(), [this] { rebuildFor(Reason::Retry); });
    m_retryTimer->start();
}

void ElementBase::notifyChanged()
{
    // Dependents first, so that listeners reading them see them up to date. All of them
    // are marked stale before any rebuilds: one that reads another (without watching it)
    // then rebuilds that one first instead of reading its old value.
    const std::vector<ElementBase *> dependents = m_dependents;
    for (ElementBase *d : dependents) {
        if (!d->m_building)
            d->m_dirty = true;
    }
    for (ElementBase *d : dependents) {
        // An earlier rebuild in this loop may have unlinked this dependent, so the copied pointer
        // is looked up before it is used. One already rebuilt through a read is no longer dirty
        // and is skipped.
        const bool stillDependent = std::find(m_dependents.begin(), m_dependents.end(), d) != m_dependents.end();
        if (stillDependent && (d->m_dirty || d->m_building))
            d->invalidate();
    }
    // Callbacks may add or remove listeners, so the loop walks ids: removed ones are skipped and
    // new ones wait for the next change.
    std::vector<quint64> ids;
    ids.reserve(m_listeners.size());
    for (const auto &l : m_listeners)
        ids.push_back(l.id);
    for (quint64 id : ids) {
        auto it = std::find_if(m_listeners.begin(), m_listeners.end(), [id](const Listener &l) { return l.id == id; });
        if (it == m_listeners.end())
            continue;
        // Copied because the callback may remove its own listener while it runs.
        const std::function<void()> f = it->onChange;
        runGuarded(f, "listener");
    }
}

quint64 ElementBase::addListener(std::function<void()> onChange, std::function<void()> onGone)
{
    const bool had = hasListeners();
    const quint64 id = m_core.nextId();
    m_listeners.push_back({id, std::move(onChange), std::move(onGone)});
    if (!had)
        listenersGained();
    return id;
}

void ElementBase::removeListener(quint64 id)
{
    auto it = std::find_if(m_listeners.begin(), m_listeners.end(), [id](const Listener &l) { return l.id == id; });
    if (it == m_listeners.end())
        return;
    m_listeners.erase(it);
    if (!hasListeners())
        listenersLost();
}

void ElementBase::dependOn(ElementBase &dep)
{
    if (&dep == this)
        throw std::logic_error(("a cell cannot watch itself: " + name()).toStdString());
    auto &deps = m_scope->dependencies;
    // Watching twice records one link, which closeScope() undoes with one removal.
    if (std::find(deps.begin(), deps.end(), &dep) != deps.end())
        return;
    deps.push_back(&dep);
    dep.addDependent(this);
}

void ElementBase::addDependent(ElementBase *dependent)
{
    const bool had = hasListeners();
    m_dependents.push_back(dependent);
    if (!had)
        listenersGained();
}

void ElementBase::removeDependent(ElementBase *dependent)
{
    auto it = std::find(m_dependents.begin(), m_dependents.end(), dependent);
    if (it == m_dependents.end())
        return;
    m_dependents.erase(it);
    if (!hasListeners())
        listenersLost();
}

void ElementBase::listenersGained()
{
    if (!m_scope)
        return;
    // Copied because a hook may rebuild the cell, which clears the scope's own list.
    const auto hooks = m_scope->onResume;
    for (const auto &f : hooks)
        runGuarded(f, "onResume");
}

void ElementBase::listenersLost()
{
    if (m_scope) {
        const auto hooks = m_scope->onCancel;
        for (const auto &f : hooks)
            runGuarded(f, "onCancel");
    }
    maybeScheduleDispose();
}

bool ElementBase::hasKeepAlive() const
{
    return m_scope && std::any_of(m_scope->links.begin(), m_scope->links.end(), [](const auto &link) { return link->open; });
}

void ElementBase::maybeScheduleDispose()
{
    if (m_disposed || m_disposeQueued || !m_def->options.autoDispose || hasListeners() || hasKeepAlive())
        return;
    m_disposeQueued = true;
    m_core.post(*this, [](ElementBase &e) {
        e.m_disposeQueued = false;
        e.core().disposeIfUnused(e);
    });
}

void ElementBase::dispose()
{
    if (m_disposed)
        return;
    // Set before the callbacks below run, so none of them can rebuild the cell or queue another
    // disposal.
    m_disposed = true;
    stopRetry();
    closeScope();
    // Only waiters that outlive the container get here; tell them it is gone.
    const auto listeners = m_listeners;
    for (const auto &l : listeners) {
        if (l.onGone)
            runGuarded(l.onGone, "listener");
    }
}

} // namespace qm::state::detail
