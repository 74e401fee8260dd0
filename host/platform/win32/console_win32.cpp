// Console of the GUI program: the parent's when started from one, a new one under a
// debugger, none otherwise.
#include "../platform.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace host::platform {

namespace {

bool hasStream(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

void reopenOnConsole(bool out, bool err)
{
    if (out && !std::freopen("CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (err && !std::freopen("CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

bool allocateDebugConsole()
{
    if (!AllocConsole())
        return false;
    reopenOnConsole(true, true);
    return true;
}

} // namespace

void prepareConsole(void (*resyncEngine)())
{
    // Looked at before attaching: a stream the parent redirected to a file or pipe keeps it.
    const bool hasOut = hasStream(STD_OUTPUT_HANDLE);
    const bool hasErr = hasStream(STD_ERROR_HANDLE);
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        // A GUI program's streams are not connected to the console it attached to.
        if (hasOut && hasErr)
            return;
        reopenOnConsole(!hasOut, !hasErr);
    } else if (!IsDebuggerPresent() || !allocateDebugConsole()) {
        return; // no console: output goes nowhere
    }
    if (resyncEngine)
        resyncEngine();
}

} // namespace host::platform
