#pragma once
// Qt-free, and free of <windows.h>, so that the Qt window's native event filter can use it.
#include <cstdint>

namespace host::platform {

// True for the window messages that tell of a change of the user's app theme
// (WM_DWMCOLORIZATIONCOLORCHANGED, and WM_SETTINGCHANGE for "ImmersiveColorSet"):
// the window then applies its title-bar theme again.
bool isThemeChangeMessage(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam);

} // namespace host::platform
