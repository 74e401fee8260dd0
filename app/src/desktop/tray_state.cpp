/*
 * Keeps one flag for the whole process, false until the setter raises it.
 */
#include "desktop/tray_state.h"

namespace qm::desktop {

namespace {
bool g_exists = false;
}

bool trayIconExists() { return g_exists; }
void setTrayIconExists(bool exists) { g_exists = exists; }

} // namespace qm::desktop
