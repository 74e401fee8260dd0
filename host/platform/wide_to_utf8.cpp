// The portable form of the Windows conversion: the same cut at 32767 units and the same
// refusal of invalid UTF-16 (WC_ERR_INVALID_CHARS) as the Win32 build.
#include "platform.h"

namespace host::platform {

#ifndef _WIN32
std::string wideToUtf8(const char16_t *text)
{
    if (!text)
        return {};
    std::size_t length = 0;
    while (length < 0x7fff && text[length] != 0)
        ++length;
    // A pair cut in half by the limit is left out whole rather than failing the text.
    if (length == 0x7fff && text[length] >= 0xDC00 && text[length] <= 0xDFFF && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF)
        --length;
    std::string out;
    out.reserve(length * 3);
    for (std::size_t i = 0; i < length; ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= length || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return {};
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return {};
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}
#endif

} // namespace host::platform
