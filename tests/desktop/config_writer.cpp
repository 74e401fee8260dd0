// Kills a writer of Cursor's file at the moments it is told. For each line "kill N" on
// stdin it forks a child that connects and disconnects Cursor over and over (in the HOME it
// is given), lets it run N microseconds, kills it and answers "killed". Forked, not
// started: a kill costs its N microseconds, not a program start.
#include "desktop/ai_connect.h"
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void rewriteForever(int ready)
{
    const char byte = 'r';
    static_cast<void>(::write(ready, &byte, 1));
    for (;;) {
        // Neither suspends: both only read and write files.
        auto connect = qm::AiConnect::connect(qm::AiClientId::cursor, QStringLiteral("pc"));
        auto disconnect = qm::AiConnect::disconnect(qm::AiClientId::cursor);
        if (!connect.isReady() || !disconnect.isReady())
            ::_exit(2);
    }
}

} // namespace

int main()
{
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        unsigned micros = 0;
        if (std::sscanf(line, "kill %u", &micros) != 1)
            return 1;
        int ready[2];
        if (::pipe(ready) != 0)
            return 1;
        const pid_t child = ::fork();
        if (child < 0)
            return 1;
        if (child == 0) {
            ::close(ready[0]);
            rewriteForever(ready[1]);
        }
        ::close(ready[1]);
        char byte = 0;
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        if (started)
            ::usleep(micros);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        std::printf(started && WIFSIGNALED(status) ? "killed\n" : "failed\n");
        std::fflush(stdout);
    }
    return 0;
}
