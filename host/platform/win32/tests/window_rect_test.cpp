/*
 * Checks scaleWindowRect against worked rectangles, at dpi values below, at and above 96 and with
 * a negative origin.
 */
#include "mini_test.h"
#include "platform.h"

namespace {

std::vector<int> parts(const host::platform::WindowRect &r) { return {r.x, r.y, r.width, r.height}; }

struct Row {
    const char *name;
    unsigned dpi;
    std::vector<int> expected;
};

} // namespace

TEST("the host window's origin and size at a monitor's dpi")
{
    // 168 dpi scales by 1.75: y = 10 gives 17.5, cut to 17, while 860 gives exactly 1505.
    const Row rows[] = {
        {"96 dpi", 96, {10, 10, 1360, 860}},         {"120 dpi", 120, {12, 12, 1700, 1075}},
        {"144 dpi", 144, {15, 15, 2040, 1290}},      {"168 dpi truncates", 168, {17, 17, 2380, 1505}},
        {"72 dpi truncates", 72, {7, 7, 1020, 645}},
    };
    minitest::table("scale", rows,
                    [](const Row &row) { CHECK_EQ(parts(host::platform::scaleWindowRect(row.dpi, 10, 10, 1360, 860)), row.expected); });
}

TEST("negative origins truncate towards zero")
{
    // The scale is 1.25: -10 gives -12.5, and rounding down would make it -13.
    CHECK_EQ(parts(host::platform::scaleWindowRect(120, -10, -3, 1, 3)), (std::vector<int>{-12, -3, 1, 3}));
}

int main() { return minitest::runAll(); }
