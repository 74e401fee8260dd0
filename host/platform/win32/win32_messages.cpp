#include "win32_messages.h"

#include <windows.h>

#include <cwchar>

namespace host::platform {

bool isThemeChangeMessage(unsigned msg, std::uintptr_t, std::intptr_t lparam)
{
    if (msg == WM_DWMCOLORIZATIONCOLORCHANGED)
        return true;
    // Windows tells of a switch of the app theme through the setting's name in lparam;
    // other WM_SETTINGCHANGE messages carry another name or none.
    if (msg == WM_SETTINGCHANGE && lparam != 0)
        return std::wcscmp(reinterpret_cast<const wchar_t *>(lparam), L"ImmersiveColorSet") == 0;
    return false;
}

} // namespace host::platform
