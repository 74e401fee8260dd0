// The console of a GUI program: the probe is such a program, started in each of the
// situations the host meets (from a console, redirected, from the desktop, under a debugger).
#include "child_process.h"
#include "mini_test.h"

#include <map>
#include <sstream>

namespace {

struct Report {
    bool read = false;
    std::map<std::string, std::string> values;
    std::string operator[](const std::string &key) const
    {
        const auto it = values.find(key);
        return it == values.end() ? "(missing)" : it->second;
    }
};

std::wstring reportPath()
{
    wchar_t folder[MAX_PATH], file[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"qmc", 0, file);
    return file;
}

Report readReport(const std::wstring &path)
{
    Report report;
    FILE *in = _wfopen(path.c_str(), L"r");
    if (!in)
        return report;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, in)) {
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto eq = line.find('=');
        if (eq != std::string::npos) {
            report.values[line.substr(0, eq)] = line.substr(eq + 1);
            report.read = true;
        }
    }
    std::fclose(in);
    return report;
}

struct ProbeRun {
    testing::ChildRun child;
    Report report;
};

ProbeRun runProbe(testing::Output output, bool debugged)
{
    const std::wstring report = reportPath();
    SetEnvironmentVariableW(L"QM_PROBE_REPORT", report.c_str());
    ProbeRun run;
    const std::wstring probe = testing::besideSelf(L"console_probe.exe");
    run.child = testing::runChild(probe, L"\"" + probe + L"\"", {output, debugged});
    run.report = readReport(report);
    DeleteFileW(report.c_str());
    return run;
}

struct Row {
    const char *name;
    bool parentConsole;
    testing::Output output;
    bool debugged;
    bool console;  // the probe ends up with a console
    bool reopened; // its streams were reopened on it (and the engine told)
};

// msvcrt (wine's, that these tests run on) refuses to reopen a stream that never had a
// descriptor, as a GUI program's streams are when it starts with no standard handles;
// UCRT reopens it.
#ifdef _UCRT
constexpr bool crtReopensUnopenedStreams = true;
#else
constexpr bool crtReopensUnopenedStreams = false;
#endif

} // namespace

TEST("console preparation of a GUI program")
{
    using testing::Output;
    const Row rows[] = {
        // From the desktop: no console, no streams, nothing to resync.
        {"no console, no debugger", false, Output::none, false, false, false},
        // Redirected by its parent: the pipe is kept.
        {"redirected, no console", false, Output::captured, false, false, false},
        {"redirected, parent console", true, Output::captured, false, true, false},
        // From a console: the streams are reopened on it.
        {"parent console", true, Output::none, false, true, true},
        // Under a debugger without a console: a console of its own.
        {"debugger, no console", false, Output::none, true, true, true},
    };
    minitest::table("console", rows, [](const Row &row) {
        if (row.parentConsole)
            REQUIRE(GetConsoleCP() || AllocConsole());
        else
            FreeConsole();
        const auto run = runProbe(row.output, row.debugged);
        REQUIRE(run.child.started);
        REQUIRE(run.child.ended);
        CHECK_EQ(run.child.exitCode, DWORD(0));
        REQUIRE(run.report.read);
        CHECK_EQ(run.report["console"], std::string(row.console ? "yes" : "no"));
        CHECK_EQ(run.report["resync"], std::string(row.reopened ? "1" : "0"));
        if (row.output == Output::captured) {
            for (const char *key : {"stdout", "stderr", "stdout-handle", "stderr-handle"})
                CHECK_EQ(run.report[key], std::string("pipe"));
            CHECK(run.child.output.find("probe stdout") != std::string::npos);
            CHECK(run.child.output.find("probe cout") != std::string::npos);
            CHECK(run.child.output.find("probe stderr") != std::string::npos);
        } else if (row.console) {
            CHECK_EQ(run.report["stdout-handle"], std::string("console"));
            CHECK_EQ(run.report["stderr-handle"], std::string("console"));
            if (crtReopensUnopenedStreams) {
                CHECK_EQ(run.report["stdout"], std::string("console"));
                CHECK_EQ(run.report["stderr"], std::string("console"));
            }
        } else {
            CHECK_EQ(run.report["stdout"], std::string("none"));
            CHECK_EQ(run.report["stdout-handle"], std::string("none"));
        }
    });
    FreeConsole();
}

int main() { return minitest::runAll(); }
