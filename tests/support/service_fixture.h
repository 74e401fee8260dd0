#pragma once
// What the client tests share: the stand-in service on an ephemeral loopback port, an
// engine whose secure-storage channel lives in memory, the run's API client, the
// application's container and a recorder of the event bus.
#include "core/api/api_client.h"
#include "core/api/client.h"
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
#include <engine/engine.h>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTest>
#include <memory>
#include <vector>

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
    // The run's API client first; then those of single tests, kept to the end so that
    // requests they still have under way finish on them.
    std::vector<std::unique_ptr<qm::ApiClient>> clients;

    // Client options for the stand-in service and the store's session, with the rest as
    // `options` has them.
    qm::ApiClient::Options clientOptions(qm::ApiClient::Options options = {}) const
    {
        options.origin = server->origin();
        options.session = &qm::AuthStore::instance();
        return options;
    }

    // A client with these options is the run's until reset().
    qm::ApiClient &useClient(qm::ApiClient::Options options = {})
    {
        clients.push_back(std::make_unique<qm::ApiClient>(clientOptions(std::move(options))));
        qm::Api::use(clients.back().get());
        return *clients.back();
    }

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
        useClient();
        qm::providers::appContainer = std::make_unique<qm::state::Container>(&qm::providers::retryPolicy);
    }

    // Signed out, nothing stored, the service back to its fixtures, the run's client back.
    void reset()
    {
        qm::Api::use(clients.front().get());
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

    // The bodies of the POST requests to `path` so far, in order.
    QList<QJsonObject> posts(const QString &path) const
    {
        QList<QJsonObject> out;
        for (const auto &r : requests(path, QStringLiteral("POST")))
            out << r.json();
        return out;
    }
};

} // namespace qmtest
