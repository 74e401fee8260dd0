#pragma once
// The host's platform layer. Qt-free, so that the Windows side builds on its own with
// mingw-w64; the Linux side does the same jobs the way a Linux desktop does them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host::platform {

// Console: attach to the parent's console, else open one when a debugger is attached.
// `resyncEngine` is called after the standard streams were reopened on a new console.
void prepareConsole(void (*resyncEngine)());

// COM single-threaded apartment for the GUI thread (no-op off Windows).
bool initComApartment();
void uninitComApartment();

// The program's arguments from the second on, as UTF-8. On Windows the process's own
// command line is split with the Windows rules and argc/argv are not used.
std::vector<std::string> collectCommandLineArguments(int argc, char **argv);

// UTF-16 to UTF-8, at most 32767 units; invalid UTF-16 or null gives "".
std::string wideToUtf8(const char16_t *text);

// Window placement for a monitor's dpi: origin and size are 96-dpi units, each
// coordinate is scaled by dpi / 96 and truncated towards zero.
struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowRect &) const = default;
};
WindowRect scaleWindowRect(unsigned dpi, int x, int y, int width, int height);

// Windows: the "AppsUseLightTheme" DWORD under HKCU\...\Themes\Personalize, or nothing
// when the value is absent. Elsewhere nothing.
std::optional<std::uint32_t> readAppsUseLightTheme();

// The user's preference for dark window decorations, or nothing when the desktop
// states none.
std::optional<bool> prefersDarkTitleBar();

// Applies the light or dark title bar to a native top-level window (HWND on Windows,
// an X11 window id on Linux). Does nothing when no preference is known. Gives false
// when the platform refused the change.
bool applyTitleBarTheme(std::uintptr_t nativeWindow);

} // namespace host::platform
