#pragma once
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace qm::state {

// From the retries already made for a load (0 after the first failure) and the failure to
// the delay before the next try, or nothing to stop and leave the cell failed.
using RetryPolicy = std::function<std::optional<std::chrono::milliseconds>(int retries, std::exception_ptr failure)>;

// How long Ref::cacheFor() keeps a cell after its last reader left, unless the container
// is given another duration.
inline constexpr std::chrono::milliseconds kDefaultKeepAlive{300'000};

struct ProviderOptions {
    // Disposed once nothing listens to it and no keep-alive link holds it.
    bool autoDispose = false;
    // Shown in log lines.
    QString name = {};
    // Overrides the container's policy for this cell.
    RetryPolicy retry = {};
};

} // namespace qm::state
