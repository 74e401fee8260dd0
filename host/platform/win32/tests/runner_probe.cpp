// A console program whose behaviour the wine runner's test picks by its first argument.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    // Without an argument the mode is empty, matches nothing below and ends in exit code 2.
    const char *mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "exit") == 0 && argc > 2) {
        std::printf("to stdout\n");
        std::fprintf(stderr, "to stderr\n");
        return std::atoi(argv[2]);
    }
    if (std::strcmp(mode, "crash") == 0) {
        std::printf("crashing\n");
        // Output to a pipe is buffered by the C runtime and would be lost in the crash.
        std::fflush(stdout);
        volatile int *nowhere = nullptr;
        *nowhere = 1;
        return 0;
    }
    if (std::strcmp(mode, "hang") == 0) {
        // The argument is in seconds; the default is 600000 ms, ten minutes.
        Sleep(argc > 2 ? std::atoi(argv[2]) * 1000 : 600000);
        return 0;
    }
    if (std::strcmp(mode, "linger") == 0) {
        // Leaves a process behind that holds this program's output handles.
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        wchar_t commandLine[MAX_PATH + 32];
        // The child sleeps for 20 seconds. The path is quoted because it may contain blanks.
        swprintf(commandLine, MAX_PATH + 32, L"\"%ls\" hang 20", self);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION process{};
        // Passing TRUE lets the child inherit the output handles. A reader of the pipe then sees
        // no end of data until the child exits too, although this program returns at once.
        if (!CreateProcessW(self, commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
            return 3;
        // Closing these handles does not end the child.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        std::printf("left a child behind\n");
        return 0;
    }
    std::fprintf(stderr, "unknown mode\n");
    return 2;
}
