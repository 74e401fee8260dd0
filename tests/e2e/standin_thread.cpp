#include "standin_thread.h"
#include "standin/server.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QSemaphore>

StandinThread::StandinThread()
{
    QSemaphore started;
    m_thread = std::thread([this, &started] {
        QEventLoop loop;
        QObject context;
        m_loop = &loop;
        m_context = &context;
        // Released once both pointers are set: the constructor's run() needs m_context. A call
        // queued before exec() waits for the loop to start.
        started.release();
        loop.exec();
        // What the server left to deleteLater() goes now, as a QThread's end would do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    started.acquire();
    run([this] {
        m_server = std::make_unique<qm::standin::Server>();
        if (m_server->listen(0) != 0)
            m_origin = m_server->origin();
    });
}

StandinThread::~StandinThread()
{
    run([this] {
        m_server.reset();
        m_loop->quit();
    });
    m_thread.join();
}

void StandinThread::run(const std::function<void()> &f) { QMetaObject::invokeMethod(m_context, f, Qt::BlockingQueuedConnection); }
