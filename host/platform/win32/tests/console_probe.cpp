// A GUI program like the host: prepares its console, writes to both streams, and
// reports what it found to the file named by QM_PROBE_REPORT.
#include "platform.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace {

int resyncCount = 0;
void resyncEngine() { ++resyncCount; }

const char *kindOf(HANDLE handle)
{
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return "none";
    switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR: return "console";
    case FILE_TYPE_PIPE: return "pipe";
    case FILE_TYPE_DISK: return "file";
    default: return "none";
    }
}

// What the C runtime's stream writes to.
const char *kindOf(FILE *stream)
{
    const int fd = _fileno(stream);
    return fd < 0 ? "none" : kindOf(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    host::platform::prepareConsole(&resyncEngine);

    std::printf("probe stdout\n");
    std::cout << "probe cout" << std::endl;
    std::fprintf(stderr, "probe stderr\n");
    std::fflush(stdout);
    std::fflush(stderr);

    wchar_t path[MAX_PATH];
    if (GetEnvironmentVariableW(L"QM_PROBE_REPORT", path, MAX_PATH) == 0)
        return 2;
    FILE *report = _wfopen(path, L"w");
    if (!report)
        return 3;
    std::fprintf(report, "resync=%d\nconsole=%s\nstdout=%s\nstderr=%s\nstdout-handle=%s\nstderr-handle=%s\n", resyncCount,
                 GetConsoleCP() ? "yes" : "no", kindOf(stdout), kindOf(stderr), kindOf(GetStdHandle(STD_OUTPUT_HANDLE)),
                 kindOf(GetStdHandle(STD_ERROR_HANDLE)));
    std::fclose(report);
    return 0;
}
