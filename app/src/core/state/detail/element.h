#pragma once
// The type-independent part of a cell inside a container: listeners, dependencies,
// the resources of the current build, retries and disposal.
#include "core/state/keep_alive_link.h"
#include "core/state/options.h"
#include "core/state/subscription.h"
#include <QString>
#include <QtGlobal>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace qm::state::detail {

class ContainerCore;
class ElementBase;

// Timers may be dropped from inside their own timeout, so they go through deleteLater.
struct TimerDeleter {
    void operator()(QTimer *timer) const;
};
using TimerPtr = std::unique_ptr<QTimer, TimerDeleter>;
// Single-shot and precise: a keep-alive of 300 s must not end 15 s early.
TimerPtr makeTimer(std::chrono::milliseconds interval);

// What one run of a build registered; released when the cell rebuilds or is disposed.
// A build still awaiting when that happens finds `element` null and its result is dropped.
struct BuildScope {
    explicit BuildScope(ElementBase *e) : element(e) {}
    ElementBase *element;
    std::vector<std::function<void()>> onDispose;
    std::vector<std::function<void()>> onCancel; // last listener left
    std::vector<std::function<void()>> onResume; // a listener came back
    std::vector<TimerPtr> timers;
    std::vector<Subscription> subscriptions;
    std::vector<std::shared_ptr<KeepAliveState>> links;
    std::vector<ElementBase *> dependencies;
};

// The definition of a cell; its address is the cell's identity in a container.
class ProviderDefBase {
public:
    explicit ProviderDefBase(ProviderOptions opts) : options(std::move(opts)) {}
    virtual ~ProviderDefBase() = default;
    virtual std::unique_ptr<ElementBase> createElement(ContainerCore &core, std::shared_ptr<const ProviderDefBase> self) const = 0;

    const ProviderOptions options;
};

class ElementBase {
public:
    ElementBase(ContainerCore &core, std::shared_ptr<const ProviderDefBase> def);
    virtual ~ElementBase();
    ElementBase(const ElementBase &) = delete;
    ElementBase &operator=(const ElementBase &) = delete;

    ContainerCore &core() const { return m_core; }
    const ProviderDefBase &def() const { return *m_def; }
    QString name() const;
    quint64 uid() const { return m_uid; }
    const std::shared_ptr<BuildScope> &scope() const { return m_scope; }
    bool isBuilding() const { return m_building; }

    // Builds when never built or invalidated while nobody listened.
    void ensureBuilt();
    // Rebuilds now when something listens, else drops the build and rebuilds on next read.
    void invalidate();
    // Rebuilds now in any case.
    void rebuild();

    quint64 addListener(std::function<void()> onChange, std::function<void()> onGone);
    void removeListener(quint64 id);
    // Records that the current build of this cell watches `dep`.
    void dependOn(ElementBase &dep);
    bool hasListeners() const { return !m_listeners.empty() || !m_dependents.empty(); }
    bool hasKeepAlive() const;
    void keepAliveClosed() { maybeScheduleDispose(); }

    // The build failed: retry after the policy's delay, or settle on the error.
    void buildFailed(std::exception_ptr failure);

    // Container only.
    void maybeScheduleDispose();
    void dispose();
    bool m_disposeQueued = false;

protected:
    virtual void runBuild() = 0;
    virtual void captureState() = 0;
    virtual bool changedSinceCapture() = 0;
    virtual void enterRetryWait() = 0;
    virtual void enterFailed(std::exception_ptr failure) = 0;
    void notifyChanged();
    void resetRetries() { m_retries = 0; }

private:
    enum class Reason { Fresh, Retry };
    struct Listener {
        quint64 id;
        std::function<void()> onChange;
        std::function<void()> onGone;
    };

    void rebuildFor(Reason reason);
    void closeScope();
    void stopRetry();
    void addDependent(ElementBase *dependent);
    void removeDependent(ElementBase *dependent);
    void listenersGained();
    void listenersLost();
    void runGuarded(const std::function<void()> &f, const char *what) const;

    ContainerCore &m_core;
    std::shared_ptr<const ProviderDefBase> m_def;
    quint64 m_uid;
    std::vector<Listener> m_listeners;
    std::vector<ElementBase *> m_dependents;
    std::shared_ptr<BuildScope> m_scope;
    TimerPtr m_retryTimer;
    int m_retries = 0;
    bool m_built = false;
    bool m_dirty = false;
    bool m_building = false;
    bool m_pendingInvalidate = false;
    bool m_disposed = false;
};

} // namespace qm::state::detail
