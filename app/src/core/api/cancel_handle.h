#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace qm {

// Cancels a streamed request. Copies share one state; cancelling any copy cancels them all.
class CancelHandle {
public:
    CancelHandle();

    void cancel() const;
    bool isCancelled() const;

    // Called once on cancellation (at once when already cancelled). The returned id
    // removes the callback again.
    int onCancel(std::function<void()> callback) const;
    void removeCallback(int id) const;

private:
    struct State {
        bool cancelled = false;
        int nextId = 0;
        std::vector<std::pair<int, std::function<void()>>> callbacks;
    };
    std::shared_ptr<State> m_state;
};

} // namespace qm
