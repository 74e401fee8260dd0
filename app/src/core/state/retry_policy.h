#pragma once
#include <chrono>
#include <exception>
#include <optional>

namespace qm::providers {

// The application's policy for failed loads: a client error (4xx but 429) is final; other
// failures are tried again 400 ms and then 800 ms later.
std::optional<std::chrono::milliseconds> retryPolicy(int retries, std::exception_ptr failure);

} // namespace qm::providers
