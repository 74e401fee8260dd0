#pragma once
// What the client tests share: the stand-in service on an ephemeral loopback port, an
// engine whose secure-storage channel lives in memory, the application's container and
// a recorder of the event bus.
#include "core/app_version.h"
#include "core/auth/store.h"
#include "core/engine_context.h"
#include "core/events.h"
#include "core/state/app_container.h"
#include "core/state/container.h"
#include "core/state/retry_policy.h"
#include "memory_secure_storage.h"
#include "standin/server.h"
#include "task_wait.h"
#include <QList>
#include <QObject>
#include <QTest>
#include <engine/engine.h>
#include <memory>

namespace qmtest {

// The run's container, which ServiceFixture::start makes.
inline qm::state::Container &app() { return *qm::providers::appContainer; }

class EventRecorder : public QObject {
public:
    EventRecorder()
    {
        qm::AppEvents::stream(this, [this](qm::AppEvent e) { events << e; });
    }
    QList<qm::AppEvent> events;
};

struct ServiceFixture {
    std::unique_ptr<qm::standin::Server> server;
    std::unique_ptr<engine::Engine> engine;
    MemorySecureStorage storage;

    // Once per test program, before anything reads the service address.
    void start()
    {
        server = std::make_unique<qm::standin::Server>();
        QVERIFY2(server->fixturesError().isEmpty(), qPrintable(server->fixturesError()));
        QVERIFY(server->listen(0) != 0);
        qputenv("QUILLMOR_SERVICE_URL", server->origin().toUtf8());
        engine = std::make_unique<engine::Engine>(engine::EngineProject{});
        qm::EngineContext::set(engine.get());
        storage.install(engine->messenger());
        qm::main::setAppVersion(QStringLiteral("1.3.2"));
        qm::providers::appContainer = std::make_unique<qm::state::Container>(&qm::providers::retryPolicy);
    }

    // Signed out, nothing stored, the service back to its fixtures.
    void reset()
    {
        qm::AuthStore::instance().clear();
        wait(qm::AuthStore::instance().settled());
        storage = MemorySecureStorage{};
        storage.install(engine->messenger());
        server->reset();
    }

    QList<qm::standin::LoggedRequest> requests(const QString &path, const QString &method = {}) const
    {
        return server->requests(path, method);
    }
};

} // namespace qmtest
