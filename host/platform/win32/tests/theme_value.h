/*
 * Saves a registry value of the current user on construction, lets a test replace or delete it,
 * and restores it on destruction. Check ok() before set() or setText(), since both use the key
 * opened by the constructor. The value belongs to the user rather than the process, so other
 * programs can see the changes while the object lives.
 */
#pragma once
// Sets the user's "AppsUseLightTheme" value for a test and puts back what was there.
#include <windows.h>

#include <optional>

namespace testing {

class ThemeValue {
public:
    ThemeValue()
    {
        // Creates the key if it is missing; disposition_ records this, so the destructor removes
        // only a key made here.
        RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, &disposition_);
        DWORD type = 0, size = sizeof(saved_);
        if (key_ && RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE *>(&saved_), &size) == ERROR_SUCCESS)
            savedType_ = type;
    }
    ~ThemeValue()
    {
        if (!key_)
            return;
        if (savedType_)
            RegSetValueExW(key_, name, 0, *savedType_, reinterpret_cast<const BYTE *>(&saved_), sizeof(saved_));
        else
            RegDeleteValueW(key_, name);
        RegCloseKey(key_);
        if (disposition_ == REG_CREATED_NEW_KEY)
            RegDeleteKeyW(HKEY_CURRENT_USER, path);
    }
    // A copy would restore the value and close the key twice.
    ThemeValue(const ThemeValue &) = delete;
    ThemeValue &operator=(const ThemeValue &) = delete;

    bool ok() const { return key_ != nullptr; }
    bool set(std::optional<DWORD> value) const
    {
        // Deleting a value that is already absent counts as success, as the wanted state is
        // reached.
        if (!value) {
            const LSTATUS status = RegDeleteValueW(key_, name);
            return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
        }
        return RegSetValueExW(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&*value), sizeof(DWORD)) == ERROR_SUCCESS;
    }
    bool setText(const wchar_t *text) const
    {
        // The size is in bytes and includes the terminator: L"0" takes (1 + 1) * 2 = 4.
        return RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text), DWORD((wcslen(text) + 1) * sizeof(wchar_t)))
            == ERROR_SUCCESS;
    }

private:
    static constexpr const wchar_t *path = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    static constexpr const wchar_t *name = L"AppsUseLightTheme";
    HKEY key_ = nullptr;
    DWORD disposition_ = 0;
    DWORD saved_ = 0;
    std::optional<DWORD> savedType_;
};

} // namespace testing
