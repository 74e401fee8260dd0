/*
 * Forwards to a shared core. Destroying the container shuts that core down at once, even if others
 * still hold the shared pointer.
 */
#include "core/state/container.h"

namespace qm::state {

Container::Container(RetryPolicy retry, std::chrono::milliseconds keepAlive)
    : m_core(std::make_shared<detail::ContainerCore>(std::move(retry), keepAlive))
{
}

Container::~Container() { m_core->shutdown(); }

std::chrono::milliseconds Container::keepAlive() const { return m_core->keepAlive(); }

void Container::setKeepAlive(std::chrono::milliseconds duration) { m_core->setKeepAlive(duration); }

} // namespace qm::state
