#pragma once
// What the whole-program tests stand on: the stand-in on a thread of its own (a walk of the
// accessibility bus or a wait for a process blocks the test's thread), the program's run,
// and the (private, test-only) keychain the program keeps its session in.
#include "program_run.h"
#include "standin_thread.h"
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace qm::standin {
class Server;
}

// A test class's base: its initTestCase() calls startService(), its cleanupTestCase()
// stopService().
class E2ETest : public QObject {
protected:
    // False when the stand-in does not listen.
    [[nodiscard]] bool startService();
    // The program first, then the service it talks to.
    void stopService();
    // Runs `f` on the stand-in's thread (scripts, the request log).
    void onService(const std::function<void()> &f) { m_service->run(f); }

    std::unique_ptr<StandinThread> m_service;
    qm::standin::Server *m_standin = nullptr;
    QString m_origin;
    std::unique_ptr<ProgramRun> m_run;
};

// The stored session's text in the keychain; empty when there is none.
QString storedSession();
// Removes the session a test left in the keychain.
void forgetSession();
