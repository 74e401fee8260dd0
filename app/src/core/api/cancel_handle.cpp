/*
 * Keeps a cancelled flag and the callbacks waiting for it in state shared by a handle's copies.
 * Nothing is locked, so the copies belong on one thread.
 */
#include "core/api/cancel_handle.h"

namespace qm {

CancelHandle::CancelHandle() : m_state(std::make_shared<State>()) {}

void CancelHandle::cancel() const
{
    if (m_state->cancelled)
        return;
    // Set before the callbacks run: one that calls cancel() again returns at once, and one that
    // adds a callback has it run immediately.
    m_state->cancelled = true;
    // Taken out first: a callback may remove or add others.
    auto callbacks = std::move(m_state->callbacks);
    m_state->callbacks.clear();
    for (auto &entry : callbacks)
        entry.second();
}

bool CancelHandle::isCancelled() const { return m_state->cancelled; }

int CancelHandle::onCancel(std::function<void()> callback) const
{
    if (m_state->cancelled) {
        callback();
        // Ids count up from 0, so removing -1 does nothing.
        return -1;
    }
    const int id = m_state->nextId++;
    m_state->callbacks.emplace_back(id, std::move(callback));
    return id;
}

void CancelHandle::removeCallback(int id) const
{
    auto &cbs = m_state->callbacks;
    std::erase_if(cbs, [id](const auto &entry) { return entry.first == id; });
}

} // namespace qm
