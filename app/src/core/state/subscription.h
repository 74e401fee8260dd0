#pragma once
#include <QtGlobal>
#include <memory>

namespace qm::state {

namespace detail {
class ContainerCore;
class ProviderDefBase;
} // namespace detail

// A listener on a cell; it stops listening when closed or destroyed. Safe to outlive the
// container.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::ContainerCore> core, const detail::ProviderDefBase *key, quint64 id);
    Subscription(Subscription &&other) noexcept;
    Subscription &operator=(Subscription &&other) noexcept;
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription();

    void close();
    bool isActive() const { return m_id != 0; }

private:
    std::weak_ptr<detail::ContainerCore> m_core;
    const detail::ProviderDefBase *m_key = nullptr;
    quint64 m_id = 0;
};

} // namespace qm::state
