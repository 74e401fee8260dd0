// Linked into every program and library of the sanitized build (QUILLMOR_SANITIZE).
//
// gcc links the address and the undefined-behaviour sanitizers as two runtimes, each with its
// own report file, but both export __sanitizer_set_report_path and the address sanitizer's
// wins: the undefined-behaviour runtime's start sets the other's report file to its own
// log_path and its own is never set, so its reports go to stderr whatever UBSAN_OPTIONS says,
// and a passing test's stderr is dropped. Once both runtimes have started, each is given the
// log_path of its own options here.
#include <dlfcn.h>
#include <sanitizer/common_interface_defs.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The value of log_path in a sanitizer's option string, or "" when it names none.
std::string logPath(const char *variable)
{
    const char *options = std::getenv(variable);
    if (!options)
        return {};
    for (const char *at = options; (at = std::strstr(at, "log_path=")); ++at) {
        if (at != options && at[-1] != ':' && at[-1] != ' ' && at[-1] != ',')
            continue;
        at += std::strlen("log_path=");
        return std::string(at, std::strcspn(at, ": ,"));
    }
    return {};
}

__attribute__((constructor)) void setSanitizerReportPaths()
{
    const std::string asan = logPath("ASAN_OPTIONS");
    const std::string ubsan = logPath("UBSAN_OPTIONS");
    if (!asan.empty())
        __sanitizer_set_report_path(asan.c_str());
    if (ubsan.empty())
        return;
    // The undefined-behaviour runtime's own copy, which the exported name does not reach.
    void *runtime = dlopen("libubsan.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!runtime)
        return;
    using SetPath = void (*)(const char *);
    if (auto set = reinterpret_cast<SetPath>(dlsym(runtime, "__sanitizer_set_report_path")))
        set(ubsan.c_str());
    dlclose(runtime);
}

} // namespace
