#pragma once
#include <memory>

namespace qm::state {

namespace detail {
struct BuildScope;
struct KeepAliveState {
    std::weak_ptr<BuildScope> scope;
    bool open = true;
};
} // namespace detail

// Holds an auto-disposing cell alive until closed. The cell's next rebuild or its disposal
// closes it too; dropping the handle does not.
class KeepAliveLink {
public:
    KeepAliveLink() = default;
    explicit KeepAliveLink(std::shared_ptr<detail::KeepAliveState> state) : m_state(std::move(state)) {}

    void close();
    bool isOpen() const { return m_state && m_state->open; }

private:
    std::shared_ptr<detail::KeepAliveState> m_state;
};

} // namespace qm::state
