#pragma once
#include <QString>

namespace qm::main {

// The application's version text, recorded once at start-up and read for the whole run
// (request header, refresh body, device description, update checks).
const QString &appVersion();
void setAppVersion(QString version);

} // namespace qm::main
