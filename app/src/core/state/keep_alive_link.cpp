/*
 * Closes a keep-alive link once, then has its cell, if that build still stands, reconsider
 * disposal.
 */
#include "core/state/keep_alive_link.h"
#include "core/state/detail/element.h"

namespace qm::state {

void KeepAliveLink::close()
{
    if (!m_state || !m_state->open)
        return;
    m_state->open = false;
    if (auto scope = m_state->scope.lock(); scope && scope->element)
        scope->element->keepAliveClosed();
}

} // namespace qm::state
