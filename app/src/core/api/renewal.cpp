/*
 * Sorts failed refresh replies by status alone: 401 is a refusal, while 429 and 503 become the
 * errors "rate_limited" and "error".
 */
#include "core/api/renewal.h"
#include "core/i18n.h"

namespace qm::api {

bool refusesRenewal(int status) { return status >= 400 && status <= 499 && status != 429; }

ApiError unansweredRenewal(int status)
{
    if (status == 429)
        return ApiError(status, QStringLiteral("rate_limited"), i18n::tr(QStringLiteral("errors.rateLimited")));
    return ApiError(status, QStringLiteral("error"), i18n::tr(QStringLiteral("errors.generic")));
}

} // namespace qm::api
