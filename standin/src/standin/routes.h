#pragma once

#include "standin/router.h"
#include "standin/state.h"

namespace qm::standin::routes {

// The one code the stand-in accepts wherever the service would e-mail a code.
inline const QString emailCode = QStringLiteral("123456");

void addAuth(Router &router, State &state);
void addAccount(Router &router, State &state);
void addOrg(Router &router, State &state);
void addSites(Router &router, State &state);
void addAssistant(Router &router, State &state, const int &stepDelayMs);

// Shared checks of the request bodies and their refusals.
bool plausibleEmail(const QString &email);
QString stringIn(const QJsonObject &body, const char *key); // the text, or "" for other types
Reply invalidEmail(const Request &request);
Reply invalidCode(const Request &request);
Reply weakPassword(const Request &request);
Reply shortName(const Request &request);

} // namespace qm::standin::routes
