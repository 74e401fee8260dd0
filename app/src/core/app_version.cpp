#include "core/app_version.h"
#include "core/logging.h"
#include <QDebug>

namespace qm::main {

namespace {
QString &stored()
{
    static QString version;
    return version;
}
bool &wasSet()
{
    static bool set = false;
    return set;
}
} // namespace

const QString &appVersion() { return stored(); }

void setAppVersion(QString version)
{
    // Recorded once; a later call would make requests disagree about the version.
    if (wasSet()) {
        logging::warning(lcApp()) << "[app] version already recorded, keeping" << stored();
        return;
    }
    wasSet() = true;
    stored() = std::move(version);
}

} // namespace qm::main
