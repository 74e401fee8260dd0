/*
 * Checks the conversion of UTF-16 text to UTF-8 for null, malformed and over-long input. The
 * function gets a pointer without a length, so each input ends at its first zero unit. An unpaired
 * surrogate within the limit empties the whole result, while text past 32767 units is dropped. The
 * limit counts input units, not output bytes.
 */
#include "mini_test.h"
#include "platform.h"

using host::platform::wideToUtf8;

namespace {

std::u16string repeat(char16_t unit, std::size_t count) { return std::u16string(count, unit); }

struct Row {
    const char *name;
    std::u16string input;
    std::string expected;
};

} // namespace

TEST("null gives an empty text") { CHECK_EQ(wideToUtf8(nullptr), std::string()); }

TEST("conversion")
{
    // In the emoji row the expected text is split before "b", because a hex escape takes in every
    // hex digit that follows it.
    const Row rows[] = {
        {"empty", u"", ""},
        {"ascii", u"Quillmor 1.3", "Quillmor 1.3"},
        {"turkish", u"\u011f\u00fc\u015f\u0131\u00f6\u00e7", "\xc4\x9f\xc3\xbc\xc5\x9f\xc4\xb1\xc3\xb6\xc3\xa7"},
        {"emoji surrogate pair", u"a\U0001F600b",
         "a\xf0\x9f\x98\x80"
         "b"},
        {"lone high surrogate", {u'a', char16_t(0xD800), u'b'}, ""},
        {"lone low surrogate", {u'a', char16_t(0xDC00), u'b'}, ""},
        {"high surrogate at the end", {u'a', char16_t(0xDBFF)}, ""},
        {"pair in the wrong order", {char16_t(0xDE00), char16_t(0xD83D)}, ""},
    };
    minitest::table("conversion", rows, [](const Row &row) { CHECK_EQ(wideToUtf8(row.input.c_str()), row.expected); });
}

TEST("length cut at 32767 units")
{
    const std::u16string pair = u"\U0001F600";
    // The emoji takes two units. After 32765 letters it ends at unit 32767 and is kept; after
    // 32766 it would need unit 32768, so the result stops at 32766 letters.
    const Row rows[] = {
        {"40000 units", repeat(u'a', 40000), std::string(32767, 'a')},
        {"exactly 32767 units", repeat(u'a', 32767), std::string(32767, 'a')},
        {"32768 units", repeat(u'x', 32768), std::string(32767, 'x')},
        {"invalid text beyond the cut is not read", repeat(u'a', 32767) + char16_t(0xD800), std::string(32767, 'a')},
        {"pair ending at the cut", repeat(u'a', 32765) + pair + u"bbbb", std::string(32765, 'a') + "\xf0\x9f\x98\x80"},
        // The cut would split this pair: the text is cut before it rather than lost.
        {"pair across the cut", repeat(u'a', 32766) + pair + u"bbbb", std::string(32766, 'a')},
        {"40000 units of Turkish", repeat(u'\u011f', 40000),
         [] {
             // Each of these letters is one unit but two bytes, so the expected text has 65534
             // bytes.
             std::string s;
             for (int i = 0; i < 32767; ++i)
                 s += "\xc4\x9f";
             return s;
         }()},
    };
    minitest::table("cut", rows, [](const Row &row) { CHECK_EQ(wideToUtf8(row.input.c_str()), row.expected); });
}

int main() { return minitest::runAll(); }
