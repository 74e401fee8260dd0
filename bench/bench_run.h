#pragma once
// What the in-process benchmarks share: a set-up step run to its end, the page's painted
// root, and the program's own parts signed in to a stand-in of their own.
#include "bench_wait.h"
#include "core/api/api_client.h"
#include "core/api/client.h"
#include "core/api/providers.h"
#include "core/app_version.h"
#include "core/auth/session.h"
#include "core/auth/store.h"
#include "core/engine_context.h"
#include "core/env.h"
#include "core/i18n.h"
#include "core/state/app_container.h"
#include "core/state/retry_policy.h"
#include "memory_secure_storage.h"
#include "standin/server.h"
#include "ui/fonts.h"
#include "ui/kit_palette.h"
#include <engine/engine.h>
#include <QPainter>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace bench {

// Runs a set-up step to its end; one that fails or never ends leaves nothing to measure.
template <class T>
T finish(QCoro::Task<T> task, const char *what)
{
    std::optional<T> out;
    bool failed = false;
    auto run = [](QCoro::Task<T> t, std::optional<T> *o, bool *f) -> QCoro::Task<> {
        try {
            o->emplace(co_await std::move(t));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            *f = true;
        }
    };
    auto keep = run(std::move(task), &out, &failed);
    waitUntil([&] { return out.has_value() || failed; }, 20000, what);
    if (failed)
        fail(what);
    return *out;
}

// Runs this benchmark again with `args` as a child process of its own and returns the
// fields of the line it prints that begins with "RESULT " (without that word); empty if none.
inline QList<QByteArray> resultOf(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), args);
    p.waitForFinished(600000);
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("RESULT "))
            return line.mid(7).split(' ');
    return {};
}

// A top-level page filled like the program's pages. It notes the end of each frame, so a
// measure ends with the first frame that shows what it waits for: work the page queues
// behind that frame is not part of it.
class PageRoot : public QWidget {
public:
    // Handles events until a frame ends with `shows` true; that frame's end in µs since
    // `clock` started, or -1 if none comes within `limitMs`.
    qint64 frameUntil(const QElapsedTimer &clock, const std::function<bool()> &shows, qint64 limitMs)
    {
        m_clock = &clock;
        m_shows = &shows;
        m_shownAt = -1;
        QTimer wake; // the loop sleeps until an event comes; this bounds each sleep
        wake.start(10);
        while (m_shownAt < 0 && clock.elapsed() < limitMs) {
            if (shows()) { // shown and not painted yet: this frame is the one
                repaint();
                m_shownAt = m_shownAt < 0 ? clock.nsecsElapsed() / 1000 : m_shownAt;
                break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        m_shows = nullptr;
        return m_shownAt;
    }

protected:
    bool event(QEvent *e) override
    {
        const bool handled = QWidget::event(e);
        if (e->type() == QEvent::UpdateRequest && m_shows && m_shownAt < 0 && (*m_shows)())
            m_shownAt = m_clock->nsecsElapsed() / 1000;
        return handled;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), qm::ui::KitPalette::of(this).pageBg);
    }

private:
    const QElapsedTimer *m_clock = nullptr;
    const std::function<bool()> *m_shows = nullptr;
    qint64 m_shownAt = -1;
};

// The stand-in, the engine, an in-memory keychain, the cells, fonts and texts, and the demo
// account signed in; the service address is set before the engine exists. The stand-in
// answers on this thread, or on a thread of its own (`Service::ownThread`), as the real
// service does from another machine: then its work of writing the replies does not count
// against the page, and scripting it goes through onServer().
class SignedInRun {
public:
    enum class Service { sameThread, ownThread };

    explicit SignedInRun(std::chrono::milliseconds keepAlive = qm::state::kDefaultKeepAlive, Service service = Service::sameThread)
    {
        if (service == Service::ownThread) {
            m_serverThread.setObjectName(QStringLiteral("stand-in"));
            m_serverThread.start();
            server.moveToThread(&m_serverThread);
        }
        QString error;
        quint16 port = 0;
        onServer([&] {
            error = server.fixturesError();
            port = error.isEmpty() ? server.listen(0) : 0;
        });
        if (port == 0) {
            std::fprintf(stderr, "stand-in failed: %s\n", qPrintable(error));
            fail("the stand-in did not start");
        }
        qputenv("QUILLMOR_SERVICE_URL", server.origin().toUtf8());
        m_engine = std::make_unique<engine::Engine>(engine::EngineProject{});
        qm::EngineContext::set(m_engine.get());
        m_storage.install(m_engine->messenger());
        qm::main::setAppVersion(QStringLiteral("1.3.2"));
        // The client the program's start-up makes, for the service's address and the session.
        m_client =
            std::make_unique<qm::ApiClient>(qm::ApiClient::Options{.origin = qm::Env::apiBaseUrl(), .session = &qm::AuthStore::instance()});
        qm::Api::use(m_client.get());
        qm::providers::appContainer = std::make_unique<qm::state::Container>(&qm::providers::retryPolicy, keepAlive);
        qm::ui::fonts::load(QStringLiteral(QM_SOURCE_DIR "/app/assets"));
        qm::I18n::setBundleDir(QStringLiteral(QM_SOURCE_DIR "/app/assets/i18n"));
        finish(qm::I18n::init(), "the language bundles");
        finish(qm::session::signIn(QStringLiteral("demo@quillmor.example"), QStringLiteral("demo-pass-2026")), "the sign-in");
    }

    ~SignedInRun()
    {
        if (!m_serverThread.isRunning())
            return;
        // Back to this thread, to be torn down with the rest.
        QThread *here = QThread::currentThread();
        onServer([this, here] { server.moveToThread(here); });
        m_serverThread.quit();
        m_serverThread.wait();
    }

    // Runs `f` where the stand-in answers, and returns when it has run.
    void onServer(const std::function<void()> &f)
    {
        if (server.thread() == QThread::currentThread())
            f();
        else
            QMetaObject::invokeMethod(&server, f, Qt::BlockingQueuedConnection);
    }

    qm::standin::Server server;

private:
    QThread m_serverThread;
    std::unique_ptr<engine::Engine> m_engine;
    qmtest::MemorySecureStorage m_storage;
    std::unique_ptr<qm::ApiClient> m_client;
};

} // namespace bench
