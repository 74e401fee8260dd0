// The program's arguments come from its own command line, split with the Windows rules.
// Each row starts a copy of this test with a crafted command line; the copy prints the
// arguments it collected, one hex line each.
#include "child_process.h"
#include "mini_test.h"
#include "platform.h"

#include <sstream>

namespace {

// Children inherit this variable through the environment, which leaves their command line entirely
// to the row under test.
const wchar_t childVariable[] = L"QM_TEST_PRINT_ARGUMENTS";

int printArguments()
{
    // Passing 0 and null means the arguments can only come from the process's command line.
    for (const auto &arg : host::platform::collectCommandLineArguments(0, nullptr)) {
        std::printf("arg ");
        // The unsigned type keeps a byte such as 0xc4 printing as c4, without sign extension. An
        // empty argument prints "arg " with no digits.
        for (const unsigned char c : arg)
            std::printf("%02x", c);
        std::printf("\n");
    }
    std::printf("end\n");
    return 0;
}

// Reverses printArguments(). `complete` becomes true only at the "end" line, so a copy that
// printed no arguments differs from one whose output broke off.
std::vector<std::string> parseArguments(const std::string &output, bool &complete)
{
    std::vector<std::string> args;
    complete = false;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // Standard output in text mode ends lines with CR LF, and getline removes only the LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "end") {
            complete = true;
            break;
        }
        // The pipe carries standard error too, so other lines may be mixed in.
        if (line.rfind("arg ", 0) != 0)
            continue;
        std::string bytes;
        // For "arg 6162", i = 4 gives 'a', i = 6 gives 'b' and i = 8 stops. A bare "arg " gives an
        // empty argument, which is kept.
        for (std::size_t i = 4; i + 1 < line.size(); i += 2)
            bytes += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
        args.push_back(bytes);
    }
    return args;
}

struct Row {
    const char *name;
    std::wstring commandLine;
    std::vector<std::string> expected;
};

// The blank inside the quotes checks that the first token is skipped as a whole. The path need not
// exist, since runChild() gets the real executable separately.
const std::wstring program = L"\"C:\\Program Files\\Quillmor\\quillmor.exe\"";

} // namespace

TEST("arguments split with the Windows rules")
{
    // Backslashes count only before a quote. Two become one and the quote still opens or closes:
    // a\\"b c" gives a\b c. Three become one plus a literal quote: a\\\"b gives a\"b.
    const Row rows[] = {
        {"no arguments", program, {}},
        {"program path only, unquoted", L"quillmor.exe", {}},
        {"blanks separate", program + L" a  b\tc   ", {"a", "b", "c"}},
        {"quotes keep blanks", program + L" \"a b\" \"c  d\"", {"a b", "c  d"}},
        {"quotes inside an argument", program + L" a\"b c\"d", {"ab cd"}},
        {"unterminated quote", program + L" \"a b", {"a b"}},
        {"empty arguments", program + L" \"\" x \"\"", {"", "x", ""}},
        {"escaped quotes", program + L" \\\"a\\\"", {"\"a\""}},
        {"2n backslashes before a quote", program + L" a\\\\\"b c\"", {"a\\b c"}},
        {"4 backslashes before a closing quote", program + L" \"a\\\\\\\\\" b", {"a\\\\", "b"}},
        {"2n+1 backslashes before a quote", program + L" a\\\\\\\"b", {"a\\\"b"}},
        {"backslashes before no quote", program + L" C:\\dir\\ a\\\\b", {"C:\\dir\\", "a\\\\b"}},
        {"non-ASCII text",
         program + L" \u011f\u00fc\u015f\u0131\u00f6\u00e7 \U0001F600",
         {"\xc4\x9f\xc3\xbc\xc5\x9f\xc4\xb1\xc3\xb6\xc3\xa7", "\xf0\x9f\x98\x80"}},
        {"unconvertible argument kept in place", program + L" a x" + wchar_t(0xD800) + L"y b", {"a", "", "b"}},
    };
    const std::wstring self = testing::besideSelf(L"test_command_line.exe");
    SetEnvironmentVariableW(childVariable, L"1");
    minitest::table("split", rows, [&](const Row &row) {
        const auto run = testing::runChild(self, row.commandLine);
        REQUIRE(run.started);
        REQUIRE(run.ended);
        CHECK_EQ(run.exitCode, DWORD(0));
        bool complete = false;
        const auto args = parseArguments(run.output, complete);
        CHECK(complete);
        CHECK_EQ(args, row.expected);
    });
    // Reached even when a row fails, because runRow() catches what REQUIRE throws.
    SetEnvironmentVariableW(childVariable, nullptr);
}

TEST("argc and argv are not used")
{
    char first[] = "ignored.exe", second[] = "ignored";
    char *argv[] = {first, second, nullptr};
    // This test's own command line holds no arguments.
    CHECK_EQ(host::platform::collectCommandLineArguments(2, argv), std::vector<std::string>{});
}

int main()
{
    // Must come before runAll(): a copy that ran the tests would start further copies. With no
    // buffer the call returns the size needed, which is 0 when the variable is not set.
    if (GetEnvironmentVariableW(childVariable, nullptr, 0) != 0)
        return printArguments();
    return minitest::runAll();
}
