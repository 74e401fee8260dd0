/*
 * Collects tests during static initialisation and runs them in one pass, with a single shared
 * State deciding where a failure counts. Each TEST defines a function and a static Registrar that
 * adds it to registry(), and runAll() walks that list. The check macros report through fail(),
 * which raises a flag rather than a count: the row's flag while a row runs, the test's otherwise.
 * runRow() and runAll() turn the flags into counts afterwards, so several failed checks in one row
 * make one failure. State has no lock, so checks must not run on several threads at once.
 */
#pragma once
// A small table-driven test harness for the Qt-free Windows build.
//
//   TEST("name") { minitest::table("name", rows, [](const Row &row) { CHECK_EQ(...); }); }
//   int main() { return minitest::runAll(); }
//
// Every table row, and every test without rows, counts once. The last line printed is
// "N passed, N failed"; the exit code is non-zero when anything failed.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace minitest {

// The name is kept as a pointer, so it must stay valid until runAll() has finished; TEST is used
// with string literals.
struct Registered {
    const char *name;
    void (*body)();
};

// A local static is built on first use, so a Registrar can add to it during static initialisation,
// whatever the order of the other statics.
inline std::vector<Registered> &registry()
{
    static std::vector<Registered> tests;
    return tests;
}

struct Registrar {
    Registrar(const char *name, void (*body)()) { registry().push_back({name, body}); }
};

struct State {
    int passed = 0;
    int failed = 0;
    int rows = 0; // rows run by the current test
    bool inRow = false;
    bool rowFailed = false;
    bool testFailed = false; // a check outside any row failed
    std::string where;
};

inline State &state()
{
    static State s;
    return s;
}

// Thrown by REQUIRE to end the current row or test.
struct Abort {};

inline void fail(const char *file, int line, const std::string &what)
{
    // Outside a row the flag belongs to the test, where runAll() looks for it after the body
    // returns.
    auto &s = state();
    (s.inRow ? s.rowFailed : s.testFailed) = true;
    std::printf("FAIL %s\n    %s:%d: %s\n", s.where.c_str(), file, line, what.c_str());
    // Flushed at once so that the message survives if the test program crashes later.
    std::fflush(stdout);
}

// Escapes quotes, backslashes and bytes outside printable ASCII, so failures in UTF-8 text can be
// compared byte by byte.
inline std::string show(const std::string &text)
{
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    // Long texts are shortened after escaping, but the length given is that of the original. For
    // 32767 letters the result is the opening quote, 159 letters and "...(32767 bytes)".
    if (out.size() > 200)
        out = out.substr(0, 160) + "...(" + std::to_string(text.size()) + " bytes)";
    return out + "\"";
}
inline std::string show(const char *text) { return text ? show(std::string(text)) : "null"; }
inline std::string show(bool value) { return value ? "true" : "false"; }
inline std::string show(std::nullopt_t) { return "none"; }

// Declared ahead of the optional and vector overloads, which call it for their elements. For a
// built-in element type, lookup finds only what is declared before the template.
template <class T>
std::string show(const T &value);

template <class T>
std::string show(const std::optional<T> &value)
{
    return value ? show(*value) : "none";
}

template <class T>
std::string show(const std::vector<T> &values)
{
    std::string out = "{";
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i ? ", " : "") + show(values[i]);
    return out + "}";
}

template <class T>
std::string show(const T &value)
{
    // The order matters: arithmetic types are caught before streaming, so a char shows as its
    // number, 'A' as 65. Types that cannot be streamed still compile and show a placeholder.
    if constexpr (std::is_enum_v<T>) {
        return std::to_string(static_cast<long long>(value));
    } else if constexpr (std::is_arithmetic_v<T>) {
        return std::to_string(value);
    } else if constexpr (requires(std::ostream & o) { o << value; }) {
        std::ostringstream o;
        o << value;
        return o.str();
    } else {
        return "(value)";
    }
}

// Runs one row and counts it exactly once, whether the body returns, aborts or throws. An Abort
// needs no report, because REQUIRE has already called fail().
template <class F>
void runRow(const std::string &where, F &&body)
{
    auto &s = state();
    const std::string outer = s.where;
    s.where = where;
    s.inRow = true;
    s.rowFailed = false;
    try {
        body();
    } catch (const Abort &) {
    } catch (const std::exception &e) {
        // inRow is still true here, so the exception counts against this row.
        fail(__FILE__, __LINE__, std::string("exception: ") + e.what());
    } catch (...) {
        fail(__FILE__, __LINE__, "unknown exception");
    }
    // A non-zero row count keeps runAll() from also counting the test itself as passed.
    ++s.rows;
    (s.rowFailed ? s.failed : s.passed) += 1;
    s.inRow = false;
    // Checks that follow the table in the same test report under the test's name again.
    s.where = outer;
}

// Runs `body` on each row; a row is any type with a `name` member.
template <class Rows, class F>
void table(const char *name, const Rows &rows, F body)
{
    for (const auto &row : rows)
        runRow(std::string(name) + " / " + row.name, [&] { body(row); });
}

inline int runAll()
{
    auto &s = state();
    for (const auto &test : registry()) {
        s.where = test.name;
        s.rows = 0;
        s.testFailed = false;
        try {
            test.body();
        } catch (const Abort &) {
        } catch (const std::exception &e) {
            fail(__FILE__, __LINE__, std::string("exception: ") + e.what());
        } catch (...) {
            fail(__FILE__, __LINE__, "unknown exception");
        }
        // A test with rows adds nothing of its own unless a check outside them failed. Five
        // passing rows and one such failure give "5 passed, 1 failed".
        if (s.testFailed)
            ++s.failed;
        else if (s.rows == 0)
            ++s.passed;
    }
    std::printf("%d passed, %d failed\n", s.passed, s.failed);
    std::fflush(stdout);
    // A run in which nothing passed also fails, so a program with no registered tests cannot
    // report success.
    return s.failed == 0 && s.passed > 0 ? 0 : 1;
}

} // namespace minitest

// Two steps are needed because ## does not expand its operands: the outer macro lets __LINE__
// become a number first.
#define MT_CONCAT2(a, b) a##b
#define MT_CONCAT(a, b) MT_CONCAT2(a, b)
// The function is declared first so that the registrar can take its address; the braces after
// TEST(...) become its body.
#define MT_TEST_IMPL(name, fn)                                                                                                             \
    static void fn();                                                                                                                      \
    static const minitest::Registrar MT_CONCAT(fn, _registrar)(name, &fn);                                                                 \
    static void fn()
#define TEST(name) MT_TEST_IMPL(name, MT_CONCAT(mt_test_, __LINE__))

// The do/while makes the macro a single statement, so it can stand unbraced between if and else.
#define CHECK(cond)                                                                                                                        \
    do {                                                                                                                                   \
        if (!(cond))                                                                                                                       \
            minitest::fail(__FILE__, __LINE__, "CHECK(" #cond ")");                                                                        \
    } while (0)

// Use it where later steps depend on the condition; the throw unwinds to runRow() or runAll(),
// running destructors on the way.
#define REQUIRE(cond)                                                                                                                      \
    do {                                                                                                                                   \
        if (!(cond)) {                                                                                                                     \
            minitest::fail(__FILE__, __LINE__, "REQUIRE(" #cond ")");                                                                      \
            throw minitest::Abort{};                                                                                                       \
        }                                                                                                                                  \
    } while (0)

// Each operand is evaluated once and bound to a reference, which keeps temporaries alive for the
// message. Only operator== is needed.
#define CHECK_EQ(actual, expected)                                                                                                         \
    do {                                                                                                                                   \
        const auto &mt_a = (actual);                                                                                                       \
        const auto &mt_e = (expected);                                                                                                     \
        if (!(mt_a == mt_e))                                                                                                               \
            minitest::fail(__FILE__, __LINE__,                                                                                             \
                           #actual " == " #expected "\n      actual:   " + minitest::show(mt_a)                                            \
                               + "\n      expected: " + minitest::show(mt_e));                                                             \
    } while (0)
