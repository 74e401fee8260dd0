#pragma once

namespace qm::desktop {

// Whether the tray icon is up: set once the tray plugin took the icon, cleared when it is
// destroyed. Only then can a hidden window be brought back.
bool trayIconExists();
void setTrayIconExists(bool exists);

} // namespace qm::desktop
