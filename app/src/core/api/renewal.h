#pragma once
#include "core/api/api_error.h"
#include <optional>
#include <utility>

namespace qm::api {

// What one token refresh came to. Only the service's refusal ends a session: an outage
// (no reply, a time-out, a 5xx, a 429) leaves the stored session as it was, and the
// requests that waited for the refresh fail with the outage's own error.
struct Renewal {
    enum class Outcome { renewed, refused, unavailable };

    Outcome outcome = Outcome::refused;
    // What the waiting requests fail with; set when unavailable.
    std::optional<ApiError> failure;

    static Renewal renewed() { return {Outcome::renewed, std::nullopt}; }
    static Renewal refused() { return {Outcome::refused, std::nullopt}; }
    static Renewal unavailable(ApiError failure) { return {Outcome::unavailable, std::move(failure)}; }
};

// A reply to "auth/refresh" that is no success: a refusal for a 4xx but 429; anything else
// (a 5xx, a 429, a redirect) is the service not answering the question.
bool refusesRenewal(int status);
// The failure the requests waiting for a refresh give when its reply was not a refusal.
ApiError unansweredRenewal(int status);

} // namespace qm::api
