// Command line and text conversion of the Windows host.
#include "../platform.h"

// shellapi.h needs what windows.h declares.
#include <windows.h>

#include <shellapi.h>

#include <memory>

namespace host::platform {

namespace {

constexpr int maxUnits = 0x7fff;

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

struct LocalFreeDeleter {
    void operator()(wchar_t **p) const { LocalFree(p); }
};

} // namespace

std::string wideToUtf8(const char16_t *text)
{
    if (!text)
        return {};
    int length = 0;
    while (length < maxUnits && text[length] != 0)
        ++length;
    // A cut between the two halves of a surrogate pair would turn valid text invalid
    // (and so into ""): cut before the pair instead.
    if (length == maxUnits && isHighSurrogate(text[length - 1]) && isLowSurrogate(text[length]))
        --length;
    if (length == 0)
        return {};

    const auto *wide = reinterpret_cast<const wchar_t *>(text);
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string utf8(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, length, utf8.data(), size, nullptr, nullptr) == 0)
        return {};
    return utf8;
}

std::vector<std::string> collectCommandLineArguments(int, char **)
{
    // The C runtime's argv is in the ANSI code page; the process's own command line is
    // UTF-16, split here with the Windows rules.
    int count = 0;
    std::unique_ptr<wchar_t *, LocalFreeDeleter> args(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!args)
        return {};
    std::vector<std::string> result;
    result.reserve(count > 1 ? static_cast<std::size_t>(count - 1) : 0);
    for (int i = 1; i < count; ++i)
        result.push_back(wideToUtf8(reinterpret_cast<const char16_t *>(args.get()[i])));
    return result;
}

} // namespace host::platform
