// The Win32 calls around the host's top-level window, on a hidden window of a minimal
// class (wine draws nothing: the null display driver is in use).
#include "mini_test.h"
#include "platform.h"
#include "theme_value.h"
#include "win32_messages.h"
#include "win32_window.h"

#include <dwmapi.h>

namespace {

using host::platform::DpiScaling;

// Written by windowProc while a window is being created and read by the first test afterwards. It
// starts as unavailable, so that test also fails when the call in windowProc never happens.
DpiScaling scalingAtCreate = DpiScaling::unavailable;
bool sawNcCreate = false;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // This message is sent from inside CreateWindowExW, so both globals are set by the time
    // createHiddenWindow returns.
    if (message == WM_NCCREATE) {
        sawNcCreate = true;
        scalingAtCreate = host::platform::enableNonClientDpiScaling(window);
    }
    // WM_NCCREATE has to go on to the default procedure as well: an answer of 0 to it makes
    // CreateWindowExW give up and return null.
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND createHiddenWindow()
{
    static const wchar_t className[] = L"QuillmorPlatformTestWindow";
    // Registered once for the whole process, since a second registration of the same class name
    // would fail. The outcome is kept, so after a failure each later call returns null too.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = windowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = className;
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered)
        return nullptr;
    // Without WS_VISIBLE, and with no ShowWindow call, the window stays hidden.
    return CreateWindowExW(0, className, L"Quillmor", WS_OVERLAPPEDWINDOW, 10, 10, 1360, 860, nullptr, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}

// Owns one window for the length of a test. The handle is null when creation failed, so tests
// check it before use.
struct Window {
    HWND handle = createHiddenWindow();
    ~Window()
    {
        if (handle)
            DestroyWindow(handle);
    }
};

// Records the DWM call instead of making it.
struct DwmCall {
    int count = 0;
    HWND window = nullptr;
    DWORD attribute = 0;
    DWORD size = 0;
    // Neither TRUE nor FALSE: it shows that no value was recorded.
    BOOL value = -1;
    HRESULT result = S_OK;
};
// Global because the setter is a plain function pointer and cannot carry a captured record.
DwmCall dwm;

HRESULT WINAPI recordDwmCall(HWND window, DWORD attribute, LPCVOID data, DWORD size)
{
    ++dwm.count;
    dwm.window = window;
    dwm.attribute = attribute;
    dwm.size = size;
    // The value is copied now, because the data points to a local variable of applyTitleBarTheme.
    // With any other size it is not read, and -1 stays.
    if (size == sizeof(BOOL))
        dwm.value = *static_cast<const BOOL *>(data);
    return dwm.result;
}

} // namespace

TEST("non-client dpi scaling is looked up by name")
{
    const Window window;
    REQUIRE(window.handle);
    CHECK(sawNcCreate);
    // Present in wine's and Windows 10's User32.dll; whether it is granted depends on the
    // process's dpi awareness.
    CHECK(scalingAtCreate != DpiScaling::unavailable);
    // The two ways to get unavailable: here the library loads but lacks the function, below the
    // library itself does not load.
    CHECK_EQ(host::platform::enableNonClientDpiScaling(window.handle, L"User32.dll", "NoSuchFunctionInUser32"), DpiScaling::unavailable);
    CHECK_EQ(host::platform::enableNonClientDpiScaling(window.handle, L"quillmor_no_such_library.dll", "EnableNonClientDpiScaling"),
             DpiScaling::unavailable);
}

TEST("the title bar follows the app theme")
{
    struct Row {
        const char *name;
        std::optional<DWORD> value;
    };
    // The stored number says whether apps are light, so 0 means dark; no value means no
    // preference.
    const Row rows[] = {{"dark apps", 0u}, {"light apps", 1u}, {"no preference", std::nullopt}};
    const testing::ThemeValue theme;
    const Window window;
    REQUIRE(theme.ok());
    REQUIRE(window.handle);
    minitest::table("title bar", rows, [&](const Row &row) {
        // Set before the call, which reads the user's setting afresh each time.
        REQUIRE(theme.set(row.value));
        // wine's DWM accepts the attribute without drawing anything: the call and its
        // result are what is tested here.
        CHECK(host::platform::applyTitleBarTheme(reinterpret_cast<std::uintptr_t>(window.handle)));
        CHECK(!IsWindowVisible(window.handle));
    });
}

TEST("the DWM call and the handling of its result")
{
    struct Row {
        const char *name;
        std::optional<bool> dark;
        HRESULT result;
        int calls;
        BOOL value;
        bool applied;
    };
    // Without a preference the expected result is true with 0 calls: leaving the default title bar
    // counts as success. A failing HRESULT gives false, whichever colour was asked for.
    const Row rows[] = {
        {"dark", true, S_OK, 1, TRUE, true},
        {"light", false, S_OK, 1, FALSE, true},
        {"no preference: nothing is set", std::nullopt, S_OK, 0, -1, true},
        {"refused: bad attribute", true, E_INVALIDARG, 1, TRUE, false},
        {"refused: composition off", false, HRESULT(0x80263001), 1, FALSE, false},
        {"refused: bad handle", true, E_HANDLE, 1, TRUE, false},
    };
    const Window window;
    REQUIRE(window.handle);
    minitest::table("dwm", rows, [&](const Row &row) {
        // Clears what the row before left behind. The result is set after this, since the reset
        // puts S_OK back.
        dwm = {};
        dwm.result = row.result;
        CHECK_EQ(host::platform::applyTitleBarTheme(window.handle, row.dark, &recordDwmCall), row.applied);
        CHECK_EQ(dwm.count, row.calls);
        // When no call is expected, the other fields only hold their defaults.
        if (row.calls) {
            CHECK(dwm.window == window.handle);
            CHECK_EQ(dwm.attribute, DWORD(20));
            CHECK_EQ(dwm.size, DWORD(4));
            CHECK_EQ(dwm.value, row.value);
        }
    });
}

TEST("theme change messages")
{
    struct Row {
        const char *name;
        UINT message;
        WPARAM wparam;
        const wchar_t *setting;
        bool expected;
    };
    // For WM_SETTINGCHANGE the setting's name decides; the row with a null name checks that it is
    // not read as a string.
    const Row rows[] = {
        {"colorisation changed", WM_DWMCOLORIZATIONCOLORCHANGED, 0xff336699, nullptr, true},
        {"app theme setting", WM_SETTINGCHANGE, 0, L"ImmersiveColorSet", true},
        {"another setting", WM_SETTINGCHANGE, 0, L"Environment", false},
        {"a system parameter", WM_SETTINGCHANGE, SPI_SETWORKAREA, nullptr, false},
        {"visual style change", WM_THEMECHANGED, 0, nullptr, false},
        {"dpi change", WM_DPICHANGED, MAKEWPARAM(120, 120), nullptr, false},
    };
    minitest::table("messages", rows, [](const Row &row) {
        CHECK_EQ(host::platform::isThemeChangeMessage(row.message, row.wparam, reinterpret_cast<LPARAM>(row.setting)), row.expected);
    });
}

int main() { return minitest::runAll(); }
