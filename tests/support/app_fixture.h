#pragma once
// The whole module in one test program: the stand-in service on loopback, in-memory
// secure storage, the translations and fonts from the source tree, and the root view in a
// window of the desktop size.
#include "app/app.h"
#include "app/config_gate.h"
#include "app/router.h"
#include "app/router_view.h"
#include "app/routes.h"
#include "core/auth/session.h"
#include "core/i18n.h"
#include "core/prefs.h"
#include "service_fixture.h"
#include "ui/feedback/toast.h"
#include "ui/fonts.h"
#include <engine/method_channel.h>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace apptest {

inline QString sourceDir() { return qEnvironmentVariable("QM_TEST_SOURCE_DIR"); }

struct AppFixture : qmtest::ServiceFixture {
    QTemporaryDir prefsDir;

    void startAll()
    {
        start();
        qm::ui::fonts::load(sourceDir() + QStringLiteral("/app/assets"));
        qm::I18n::setBundleDir(sourceDir() + QStringLiteral("/app/assets/i18n"));
        freshPrefs();
        qmtest::wait(qm::I18n::init());
    }

    // Started for the sign-in and session flows: the configuration gate never holds the page back.
    void startWithConfig()
    {
        startAll();
        qmtest::wait(qm::providers::appContainer->refresh(qm::config_gate::mobileConfigProvider));
    }

    // Before each test of the window: signed out, no scripts, no parked location, no toasts.
    void resetWindow();

    void freshPrefs()
    {
        qm::Prefs::initWith(
            std::make_unique<QSettings>(prefsDir.filePath(QStringLiteral("prefs-%1.ini").arg(++m_prefsCount)), QSettings::IniFormat));
    }

    // A link from outside (a second start, the tray, a desktop notification), handed on the
    // way the deep-links plugin hands it.
    void openLink(const QString &link)
    {
        engine::MethodChannel links(QStringLiteral("quillmor/deep_links"), engine->messenger(), engine::Side::Platform);
        qmtest::wait(links.invoke(QStringLiteral("onLink"), QVariantMap{{QStringLiteral("url"), link}}));
    }

    // Signs the demo account in through the service, as the sign-in page would.
    void signInDemo() { qmtest::wait(qm::session::signIn(QStringLiteral("demo@quillmor.example"), QStringLiteral("demo-pass-2026"))); }

private:
    int m_prefsCount = 0;
};

// The root view in a top-level window.
struct Shown {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    qm::QuillmorApp *app;

    explicit Shown(QSize size = {1360, 860})
    {
        window->resize(size);
        auto *l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        app = new qm::QuillmorApp(window.get());
        l->addWidget(app);
        window->show();
        QCoreApplication::processEvents();
    }
    qm::router::Router *router() const { return app->router(); }
    qm::router::RouterView *view() const { return app->routerView(); }
    QWidget *page() const { return view() ? view()->currentPage() : nullptr; }
    QString pageName() const { return page() ? page()->objectName() : QString(); }
};

inline void AppFixture::resetWindow()
{
    reset();
    server->clearScripts();
    qm::router::pendingLocation.reset();
    qm::Toast::clearAll();
    qmtest::settle();
}

} // namespace apptest
