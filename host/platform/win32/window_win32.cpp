/*
 * Looks a function up in a library at run time and calls it on the window, telling a missing
 * library or function apart from a refusal.
 */
#include "win32_window.h"

namespace host::platform {

DpiScaling enableNonClientDpiScaling(HWND window, const wchar_t *library, const char *function)
{
    const HMODULE module = LoadLibraryW(library);
    if (!module)
        return DpiScaling::unavailable;
    using Enable = BOOL(WINAPI *)(HWND);
    auto result = DpiScaling::unavailable;
    if (const auto enable = reinterpret_cast<Enable>(reinterpret_cast<void *>(GetProcAddress(module, function))))
        result = enable(window) ? DpiScaling::enabled : DpiScaling::refused;
    // Only after the call: the function's address counts only while the library is loaded.
    FreeLibrary(module);
    return result;
}

DpiScaling enableNonClientDpiScaling(HWND window) { return enableNonClientDpiScaling(window, L"User32.dll", "EnableNonClientDpiScaling"); }

} // namespace host::platform
