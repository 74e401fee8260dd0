// A program with one fault of each kind scripts/sanitize reports, for check-sanitizer-paths.sh:
// "overflow" overflows a signed int, "leak" loses an allocation.
#include <climits>
#include <cstring>

int *volatile g_kept = nullptr;

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "overflow") == 0) {
        volatile int big = INT_MAX;
        return big + argc > 0 ? 0 : 2;
    }
    if (argc > 1 && std::strcmp(argv[1], "leak") == 0) {
        g_kept = new int[4];
        g_kept = nullptr;
        return 0;
    }
    return 1;
}
