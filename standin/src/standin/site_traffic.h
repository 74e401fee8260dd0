#pragma once

#include "standin/state.h"

namespace qm::standin::traffic {

// Search and analytics figures made up from a site's base numbers: the same site, period and
// day always give the same values.
QJsonObject traffic(const State &state, const QString &siteId, const QJsonObject &base, int days);
QJsonObject keywordHistory(const State &state, const QString &siteId, const QJsonObject &keywordRow);

} // namespace qm::standin::traffic
