// The user's light or dark app theme and the title bar that follows it.
#include "../platform.h"
#include "win32_window.h"

#include <dwmapi.h>

namespace host::platform {

namespace {
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD immersiveDarkModeAttribute = 20;
} // namespace

std::optional<std::uint32_t> readAppsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

std::optional<bool> prefersDarkTitleBar()
{
    const auto light = readAppsUseLightTheme();
    if (!light)
        return std::nullopt;
    return *light == 0;
}

bool applyTitleBarTheme(HWND window, std::optional<bool> dark, DwmAttributeSetter set)
{
    if (!dark)
        return true; // the system draws its default title bar
    const BOOL value = *dark ? TRUE : FALSE;
    return SUCCEEDED(set(window, immersiveDarkModeAttribute, &value, sizeof(value)));
}

bool applyTitleBarTheme(std::uintptr_t nativeWindow)
{
    return applyTitleBarTheme(reinterpret_cast<HWND>(nativeWindow), prefersDarkTitleBar(), &DwmSetWindowAttribute);
}

} // namespace host::platform
