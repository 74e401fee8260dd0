/*
 * Takes a listener off the container at most once: the id doubles as the active flag, a move hands
 * it on and zeroes the source, and the weak core turns closing after the container's end into a
 * no-op.
 */
#include "core/state/subscription.h"
#include "core/state/detail/container_core.h"

namespace qm::state {

Subscription::Subscription(std::weak_ptr<detail::ContainerCore> core, const detail::ProviderDefBase *key, quint64 id)
    : m_core(std::move(core)), m_key(key), m_id(id)
{
}

Subscription::Subscription(Subscription &&other) noexcept : m_core(std::move(other.m_core)), m_key(other.m_key), m_id(other.m_id)
{
    other.m_id = 0;
}

Subscription &Subscription::operator=(Subscription &&other) noexcept
{
    if (this != &other) {
        close();
        m_core = std::move(other.m_core);
        m_key = other.m_key;
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

Subscription::~Subscription() { close(); }

void Subscription::close()
{
    if (m_id == 0)
        return;
    const quint64 id = m_id;
    // Zeroed before the call, so a close() re-entered from removeListener() returns early.
    m_id = 0;
    if (auto core = m_core.lock())
        core->removeListener(m_key, id);
}

} // namespace qm::state
