#include "core/state/retry_policy.h"
#include "core/api/api_error.h"

namespace qm::providers {

std::optional<std::chrono::milliseconds> retryPolicy(int retries, std::exception_ptr failure)
{
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const ApiError &e) {
            // A client error is final; rate limiting, server errors and no reply are not.
            if (e.status >= 400 && e.status <= 499 && e.status != 429)
                return std::nullopt;
        } catch (...) {
        }
    }
    if (retries >= 2)
        return std::nullopt;
    return std::chrono::milliseconds(400 * (retries + 1));
}

} // namespace qm::providers
