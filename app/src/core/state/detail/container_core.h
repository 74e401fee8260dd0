#pragma once
#include "core/state/detail/element.h"
#include "core/state/options.h"
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <unordered_map>

namespace qm::state::detail {

// The cells of one container, keyed by their definition.
class ContainerCore : public std::enable_shared_from_this<ContainerCore> {
public:
    ContainerCore(RetryPolicy retry, std::chrono::milliseconds keepAlive);
    ~ContainerCore();
    ContainerCore(const ContainerCore &) = delete;
    ContainerCore &operator=(const ContainerCore &) = delete;

    // The cell of `def`, created (not built) when absent.
    ElementBase &obtain(const std::shared_ptr<const ProviderDefBase> &def);
    // The cell of `def`, built.
    ElementBase &readElement(const std::shared_ptr<const ProviderDefBase> &def);
    ElementBase *find(const ProviderDefBase *key) const;

    void invalidate(const ProviderDefBase *key);
    void removeListener(const ProviderDefBase *key, quint64 id);
    // Runs `f` on the next event-loop turn if the cell is still the same one.
    void post(ElementBase &element, std::function<void(ElementBase &)> f);
    void disposeIfUnused(ElementBase &element);
    void shutdown();

    const RetryPolicy &retryPolicy() const { return m_retry; }
    std::chrono::milliseconds keepAlive() const { return m_keepAlive; }
    void setKeepAlive(std::chrono::milliseconds d) { m_keepAlive = d; }
    quint64 nextId() { return ++m_lastId; }

private:
    std::unordered_map<const ProviderDefBase *, std::unique_ptr<ElementBase>> m_elements;
    std::unique_ptr<QObject> m_context;
    RetryPolicy m_retry;
    std::chrono::milliseconds m_keepAlive;
    quint64 m_lastId = 0;
    bool m_shuttingDown = false;
};

} // namespace qm::state::detail
