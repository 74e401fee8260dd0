#pragma once
// The stand-in answering on a thread of its own: a test may then block its own thread (a walk
// of the accessibility bus, a wait for a process) while the program talks to the service.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <thread>

class QEventLoop;
namespace qm::standin {
class Server;
}

class StandinThread {
public:
    StandinThread();  // listening on a free loopback port once constructed
    ~StandinThread(); // the server goes on its own thread, then the thread is joined
    // Runs `f` on the stand-in's thread and waits for it (scripts, the request log).
    void run(const std::function<void()> &f);
    qm::standin::Server *server() const { return m_server.get(); }
    QString origin() const { return m_origin; }

private:
    // A std::thread rather than a QThread: QThread::wait() returns before the thread has run
    // its thread-local destructors, and a thread still ending while main() returns frees
    // memory beside the exit's own teardown. join() waits for all of it.
    std::thread m_thread;
    QObject *m_context = nullptr; // lives on the thread, for run()
    QEventLoop *m_loop = nullptr;
    std::unique_ptr<qm::standin::Server> m_server;
    QString m_origin;
};
