#pragma once
// Win32 helpers of the host's top-level window. On Windows the window itself is Qt's:
// Qt registers its window class, resizes the content on WM_SIZE through the layout,
// moves the window to the rectangle that WM_DPICHANGED suggests, and reports each
// monitor's dpi through QScreen. What Qt does not do is here: the title bar that follows
// the app theme (win32_messages.h tells when to apply it again) and, for a window made
// outside Qt, non-client dpi scaling.
#include <windows.h>

#include <optional>

namespace host::platform {

enum class DpiScaling { unavailable, enabled, refused };

// "EnableNonClientDpiScaling" of "User32.dll", looked up by name because older Windows
// lacks it. Meant for WM_NCCREATE of a per-monitor (v1) aware window.
DpiScaling enableNonClientDpiScaling(HWND window);
DpiScaling enableNonClientDpiScaling(HWND window, const wchar_t *library, const char *function);

// The DWM attribute setter, replaceable so that the handling of its result can be tested.
using DwmAttributeSetter = HRESULT(WINAPI *)(HWND, DWORD, LPCVOID, DWORD);

// Sets the immersive dark mode attribute (20) to `dark`; with no preference nothing is
// changed. False when DWM refused the change.
bool applyTitleBarTheme(HWND window, std::optional<bool> dark, DwmAttributeSetter set);

} // namespace host::platform
