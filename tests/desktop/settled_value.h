#pragma once
// The value of a cell once it is not loading, found by listening to it.
#include "core/state/container.h"
#include "task_wait.h"
#include <optional>
#include <stdexcept>

namespace qmtest {

template <class T>
qm::state::AsyncValue<T> settled(qm::state::Container &container, const qm::state::Provider<T> &p, int timeoutMs = 10000)
{
    std::optional<qm::state::AsyncValue<T>> last;
    auto sub = container.listen(
        p, [&last](const qm::state::AsyncValue<T> &v) { last = v; }, true);
    if (!spinUntil([&] { return last && !last->isLoading(); }, timeoutMs))
        throw std::runtime_error("the cell did not settle in time");
    return *last;
}

} // namespace qmtest
