#pragma once
// Starting test programs as child processes, with a crafted command line.
#include <windows.h>

#include <string>

namespace testing {

// The full path of a program in the folder of the running test.
inline std::wstring besideSelf(const std::wstring &fileName)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring self(path, length);
    return self.substr(0, self.find_last_of(L"\\/") + 1) + fileName;
}

struct ChildRun {
    bool started = false;
    bool ended = false; // within the time limit
    DWORD exitCode = 0;
    std::string output; // standard output and error, when captured
};

enum class Output { captured, none };

struct ChildOptions {
    Output output = Output::captured; // none: the child gets no standard handles at all
    bool debugged = false;            // started under this process as its debugger
    DWORD timeoutMs = 15000;
};

namespace detail {

// Serves the child's debug events until it exits; false when the time ran out.
inline bool debugUntilExit(DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        DEBUG_EVENT event{};
        if (now >= deadline || !WaitForDebugEvent(&event, DWORD(deadline - now)))
            return false;
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            if (event.u.CreateProcessInfo.hFile)
                CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile)
                CloseHandle(event.u.LoadDll.hFile);
            break;
        case EXCEPTION_DEBUG_EVENT:
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                status = DBG_EXCEPTION_NOT_HANDLED;
            break;
        default: break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT)
            return true;
    }
}

inline std::string readAll(HANDLE pipe)
{
    std::string data;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
        data.append(buffer, got);
    return data;
}

} // namespace detail

// Runs `application` with `commandLine` as its whole command line (the first token
// included) and waits for it.
inline ChildRun runChild(const std::wstring &application, std::wstring commandLine, const ChildOptions &options = {})
{
    ChildRun run;
    const bool capture = options.output == Output::captured;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (capture) {
        if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
            return run;
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    const DWORD flags = CREATE_NO_WINDOW | (options.debugged ? DEBUG_ONLY_THIS_PROCESS : 0);
    PROCESS_INFORMATION process{};
    run.started =
        CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, capture, flags, nullptr, nullptr, &startup, &process);
    if (writeEnd)
        CloseHandle(writeEnd);
    if (!run.started) {
        if (readEnd)
            CloseHandle(readEnd);
        return run;
    }
    // A debugged child waits for its debugger, so its events come before its output.
    bool ended = options.debugged ? detail::debugUntilExit(options.timeoutMs) : true;
    if (readEnd && ended) {
        run.output = detail::readAll(readEnd);
    }
    if (readEnd)
        CloseHandle(readEnd);
    ended = ended && WaitForSingleObject(process.hProcess, options.timeoutMs) == WAIT_OBJECT_0;
    run.ended = ended;
    if (!ended)
        TerminateProcess(process.hProcess, 99);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

} // namespace testing
