/*
 * Checks how the platform code turns the user's theme setting into a number and a dark title bar
 * choice. Each row changes the registry through ThemeValue and then calls both readers, so they
 * must read the current value on every call.
 */
#include "mini_test.h"
#include "platform.h"
#include "theme_value.h"

namespace {

struct Row {
    const char *name;
    std::optional<DWORD> value;
    std::optional<std::uint32_t> light;
    std::optional<bool> dark;
};

} // namespace

TEST("the app theme read from the registry")
{
    const testing::ThemeValue theme;
    REQUIRE(theme.ok());
    const Row rows[] = {
        {"dark apps", 0u, 0u, true},
        {"light apps", 1u, 1u, false},
        {"any other value is light", 2u, 2u, false},
        {"absent", std::nullopt, std::nullopt, std::nullopt},
    };
    minitest::table("theme", rows, [&](const Row &row) {
        REQUIRE(theme.set(row.value));
        CHECK_EQ(host::platform::readAppsUseLightTheme(), row.light);
        CHECK_EQ(host::platform::prefersDarkTitleBar(), row.dark);
    });
}

TEST("a value that is not a DWORD counts as absent")
{
    const testing::ThemeValue theme;
    // The text is the digit that would mean dark as a number, so the value's type has to decide.
    REQUIRE(theme.setText(L"0"));
    CHECK_EQ(host::platform::readAppsUseLightTheme(), std::optional<std::uint32_t>());
    CHECK_EQ(host::platform::prefersDarkTitleBar(), std::optional<bool>());
}

int main() { return minitest::runAll(); }
