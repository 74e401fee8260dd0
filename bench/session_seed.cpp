// Set-up of the start-up benchmark's stored session: signs the demo account in at the service
// in QUILLMOR_SERVICE_URL through the program's own session code, with the program's own
// keychain storage, and returns once the session is in the keychain (the benchmark's private one).
#include "core/api/api_client.h"
#include "core/api/client.h"
#include "core/api/providers.h"
#include "core/app_version.h"
#include "core/auth/session.h"
#include "core/auth/store.h"
#include "core/engine_context.h"
#include "core/env.h"
#include "core/i18n.h"
#include "core/secure_storage.h"
#include "core/state/app_container.h"
#include "core/state/retry_policy.h"
#include <engine/engine.h>
#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>
#include <optional>
#include <secure_storage_plugin.h>

namespace {
bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

QCoro::Task<> signInAndCheck(bool *stored)
{
    co_await qm::session::signIn(QStringLiteral("demo@quillmor.example"), QStringLiteral("demo-pass-2026"));
    // The session is written in the background; read until it is there.
    for (int i = 0; i < 100 && !*stored; ++i) {
        const std::optional<QString> text = co_await qm::secure_storage::read(QStringLiteral("qm.auth"));
        *stored = text && !text->isEmpty();
        if (!*stored)
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    }
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    engine::Engine eng{engine::EngineProject{}};
    qm::EngineContext::set(&eng);
    RegisterSecureStoragePlugin(eng.registrarForPlugin(QStringLiteral("SecureStoragePlugin")));
    qm::main::setAppVersion(QStringLiteral("1.3.2"));
    // The client the program's start-up makes, for the service's address and the session.
    qm::ApiClient client({.origin = qm::Env::apiBaseUrl(), .session = &qm::AuthStore::instance()});
    qm::Api::use(&client);
    qm::providers::appContainer = std::make_unique<qm::state::Container>(&qm::providers::retryPolicy);
    bool stored = false;
    bool done = false;
    auto run = [](bool *s, bool *d) -> QCoro::Task<> {
        try {
            co_await signInAndCheck(s);
        } catch (...) {
        }
        *d = true;
    };
    auto task = run(&stored, &done);
    spinUntil([&] { return done; }, 30000);
    if (!stored) {
        std::fprintf(stderr, "the session did not reach the keychain\n");
        return 1;
    }
    return 0;
}
