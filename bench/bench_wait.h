#pragma once
// Waiting in a benchmark. A wait that runs out leaves nothing worth measuring, so the
// program ends there (exit 1) with what it waited for instead of printing a figure.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace bench {

[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "benchmark failed: %s; no figures\n", what);
    std::fflush(stdout);
    std::_Exit(1); // the objects still waiting on the event loop are not torn down
}

inline void waitUntil(const std::function<bool()> &done, int timeoutMs, const char *what)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            std::fprintf(stderr, "timed out after %d ms waiting for %s\n", timeoutMs, what);
            fail("a wait ran out");
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
}

} // namespace bench
