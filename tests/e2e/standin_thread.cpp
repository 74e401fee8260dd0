#include "standin_thread.h"
#include "standin/server.h"

StandinThread::StandinThread()
{
    m_thread.start();
    m_context.moveToThread(&m_thread);
    run([this] {
        m_server = std::make_unique<qm::standin::Server>();
        if (m_server->listen(0) != 0)
            m_origin = m_server->origin();
    });
}

StandinThread::~StandinThread()
{
    run([this] { m_server.reset(); });
    m_thread.quit();
    m_thread.wait();
}

void StandinThread::run(const std::function<void()> &f) { QMetaObject::invokeMethod(&m_context, f, Qt::BlockingQueuedConnection); }
