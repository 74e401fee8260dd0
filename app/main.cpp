// The application module's entry and its start-up.
#include "app/app.h"
#include "app/desktop_frame.h"
#include "core/api/api_client.h"
#include "core/api/client.h"
#include "core/app_version.h"
#include "core/async.h"
#include "core/auth/session.h"
#include "core/auth/store.h"
#include "core/engine_context.h"
#include "core/env.h"
#include "core/i18n.h"
#include "core/logging.h"
#include "core/prefs.h"
#include "core/state/app_container.h"
#include "core/state/retry_policy.h"
#include "desktop/desktop_bridge.h"
#include "desktop/update_card.h"
#include "main_startup.h"
#include "ui/brand/brand_mark.h"
#include "ui/fonts.h"
#include <engine/engine.h>
#include <engine/view.h>
#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace qm::main {

namespace {

std::function<void(int)> &failureHandler()
{
    // A window with close prevention on and no tray yet could never be closed: a failed
    // start-up ends the process instead.
    static std::function<void(int)> handler = [](int code) { QCoreApplication::exit(code); };
    return handler;
}

QCoro::Task<QString> applicationInfoVersion() { co_return QCoreApplication::applicationVersion(); }

QCoro::Task<> loadDateData()
{
    // Qt formats dates from the system's ICU; touching both locales loads their data now
    // instead of at the first date on screen.
    for (const char *name : {"tr_TR", "en_GB"})
        (void)QLocale(QString::fromLatin1(name)).monthName(1);
    co_return;
}

// The desktop parts the app's frame shows: the bridge around every page and the sidebar's
// update card. Handed over before the root view is built.
void installDesktopParts()
{
    QuillmorApp::setBridgeFactory([](QWidget *gate, QuillmorApp::OpenCallback open) -> QuillmorApp::Bridge {
        auto *bridge = new DesktopBridge(gate, [open](QString link) { open(link); });
        return {bridge, [held = QPointer(bridge)](const QString &link) {
                    if (held)
                        held->showAt(link);
                }};
    });
    DesktopFrame::setUpdateCardFactory([]() -> QWidget * { return UpdateCard::forSidebar(); });
}

std::unique_ptr<ApiClient> &runClient()
{
    static std::unique_ptr<ApiClient> client;
    return client;
}

// The run's client, for the service's address and the stored session. Gone before the
// application object starts going, so that the network manager's threads end while it
// is still whole.
void startApiClient()
{
    runClient() = std::make_unique<ApiClient>(ApiClient::Options{.origin = Env::apiBaseUrl(), .session = &AuthStore::instance()});
    Api::use(runClient().get());
    qAddPostRoutine([] { runClient().reset(); });
}

void runRootView()
{
    engine::View *view = EngineContext::rootView();
    if (!view)
        return;
    auto *layout = view->layout() ? view->layout() : new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QuillmorApp(view));
}

} // namespace

void setStartupFailureHandler(std::function<void(int)> handler) { failureHandler() = std::move(handler); }

QCoro::Task<> main()
{
    try {
        // 1. The binding: the engine's view and channels exist once the entry runs.
        // 2.
        installDesktopParts();
        co_await desktop_bridge::initDesktopWindow();
        // 3.
        co_await Prefs::init();
        // 4. Three jobs together.
        auto info = applicationInfoVersion();
        auto translations = I18n::init();
        auto dates = loadDateData();
        const QString version = co_await std::move(info);
        co_await std::move(translations);
        co_await std::move(dates);
        // 5.
        setAppVersion(version);
        // 6.
        startApiClient();
        providers::appContainer = std::make_unique<state::Container>(&providers::retryPolicy);
    } catch (const std::exception &e) {
        logging::warning(lcApp()) << "[app] start-up failed:" << e.what();
        failureHandler()(1);
        co_return;
    }
    // 7. Not awaited: the root view first sees the status loading.
    async::detach(session::bootstrapSession(), QStringLiteral("session"));
    // 8.
    runRootView();
}

} // namespace qm::main

extern "C" __attribute__((visibility("default"))) int quillmor_app_entry(engine::Engine *engine)
{
    qm::EngineContext::set(engine);
    qm::logging::showAreaLinesPlain();
    // Meanwhile the window, preferences and translations come first; the root view's first
    // widget waits for whatever of the fonts is left.
    qm::ui::fonts::preload();
    // The sidebar's header and the overview show the mark at 28 px.
    qm::ui::brand::preloadMark(int(std::ceil(28 * qApp->devicePixelRatio())));
    // The stored session decides the first page: the keyring's answer is on its way while
    // the window, preferences and translations are set up.
    qm::AuthStore::instance().readAhead();
    qm::async::detach(qm::main::main(), QStringLiteral("app"));
    return 0;
}
