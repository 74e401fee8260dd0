/*
 * Puts a gate in front of the page that can replace it with a maintenance or update notice. The
 * provider fetches the configuration and stores it; its states reach the gate through a watcher,
 * and rebuild() passes the latest document to decide() and swaps the widget on show only when the
 * result differs. The gate reads the stored copy once, when it is built, and uses it while the
 * provider has no value. The retry button and a return to the foreground both invalidate the
 * provider, and the result comes back through the same watcher.
 */
#include "app/config_gate.h"
#include "core/api/calls_account.h"
#include "core/api/models_account.h"
#include "core/app_version.h"
#include "core/async.h"
#include "core/links.h"
#include "core/logging.h"
#include "core/prefs.h"
#include "core/state/app_container.h"
#include "core/state/watcher.h"
#include "core/version.h"
#include "ui/layout/app_screen.h"
#include "ui/layout/empty_state.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QTimer>

namespace qm {

namespace config_gate {

namespace {

std::chrono::milliseconds g_blankWindow{4000};
std::chrono::milliseconds g_refetch{300'000};

const QString kPref = QStringLiteral("qm.mobileConfig");

// GET "config", then stores it in "qm.mobileConfig"; a failure stores nothing.
QCoro::Task<QJsonObject> _fetchConfig()
{
    const QJsonObject document = co_await api::remoteConfig();
    // Awaited before the document is returned, so the stored copy is already up to date when the
    // gate acts on the new one.
    co_await Prefs::setJson(kPref, document);
    co_return document;
}

QCoro::Task<QJsonObject> buildConfig(state::Ref &ref)
{
    // Fetched again five minutes after each evaluation, for as long as it lives.
    ref.refreshEvery(g_refetch);
    co_return co_await _fetchConfig();
}

QWidget *centred(QWidget *w)
{
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch(1);
    l->addWidget(w);
    l->addStretch(1);
    return row;
}

// Built afresh for each change of document or busy state, so nothing here is updated in place.
// Retry only invalidates the provider: the loading state comes back through the watcher, and a new
// page is built with the button busy.
QWidget *maintenancePage(const QJsonObject &document, bool busy)
{
    const MobileConfig config(document);
    auto *screen = new ui::AppScreen(ui::AppScreen::Options{.centered = true});
    screen->setObjectName(QStringLiteral("MaintenancePage"));
    const QString message = config.maintenanceMessage();
    ui::EmptyState::Options o{.icon = ui::Icon("construction"),
                              .title = ui::Text::tr(QStringLiteral("config.maintenanceTitle")),
                              .text = message.isEmpty() ? ui::Text::tr(QStringLiteral("config.maintenanceText")) : ui::Text(message),
                              .tone = ui::EmptyTone::warning};
    screen->addChild(new ui::EmptyState(o));
    auto *retry = new ui::AppButton(ui::Text::tr(QStringLiteral("common.retry")), ui::ButtonVariant::accent, ui::ButtonSize::md,
                                    [] { providers::appContainer->invalidate(mobileConfigProvider); });
    retry->setIcon(ui::Icon("refresh"))->setBusy(busy);
    retry->setObjectName(QStringLiteral("maintenance.retry"));
    screen->addChild(centred(retry));
    if (const QString support = config.supportEmail(); !support.isEmpty()) {
        auto *mail = new ui::AppButton(ui::Text(support), ui::ButtonVariant::ghost, ui::ButtonSize::sm, [support] {
            async::detach(links::openExternal(QStringLiteral("mailto:") + support), QStringLiteral("links"));
        });
        mail->setIcon(ui::Icon("mail", true));
        mail->setObjectName(QStringLiteral("maintenance.support"));
        screen->addChild(centred(mail));
    }
    return screen;
}

QWidget *updatePage(const QJsonObject &document)
{
    const MobileConfig config(document);
    auto *screen = new ui::AppScreen(ui::AppScreen::Options{.centered = true});
    screen->setObjectName(QStringLiteral("UpdateRequiredPage"));
    ui::EmptyState::Options o{.icon = ui::Icon("system_update"),
                              .title = ui::Text::tr(QStringLiteral("config.updateTitle")),
                              .text = ui::Text::tr(QStringLiteral("config.updateText")),
                              .tone = ui::EmptyTone::brand};
    screen->addChild(new ui::EmptyState(o));
    // The address comes from the document, so it has to pass opensExternally() to get a button.
    // Otherwise the page shows just the text and the version.
    if (const auto store = config.storeUrl(); store && links::opensExternally(*store)) {
        const QString url = *store;
        auto *get = new ui::AppButton(ui::Text::tr(QStringLiteral("config.updateButton")), ui::ButtonVariant::accent, ui::ButtonSize::md,
                                      [url] { async::detach(links::openExternal(url), QStringLiteral("links")); });
        get->setIcon(ui::Icon("open_in_new"));
        get->setObjectName(QStringLiteral("update.store"));
        screen->addChild(centred(get));
    }
    auto *version = new ui::AppText(ui::Text::tr(QStringLiteral("settings.version"), {{QStringLiteral("version"), main::appVersion()}}),
                                    ui::TextVariant::caption);
    version->setMuted()->setAlign(Qt::AlignHCenter);
    screen->addChild(version);
    return screen;
}

} // namespace

const state::Provider<QJsonObject> mobileConfigProvider(buildConfig, {.name = QStringLiteral("mobileConfigProvider")});

std::optional<QJsonObject> cachedMobileConfig()
{
    const auto v = Prefs::getJson(kPref, QJsonValue::Object);
    if (!v)
        return std::nullopt;
    return v->toObject();
}

// The order matters: maintenance wins over a version that is too old. With no document, a load
// that has run for 1 s gives blank; after the 4 s window, or once the load has failed, the result
// is page, so an unreachable service does not lock the user out. A document that arrives later can
// still bring up either notice.
Outcome decide(const std::optional<QJsonObject> &document, bool loading, bool timedOut, const QString &appVersion)
{
    if (!document)
        return loading && !timedOut ? Outcome::blank : Outcome::page;
    const MobileConfig config(*document);
    if (config.maintenance())
        return Outcome::maintenance;
    if (version::isBelow(appVersion, config.minVersion()))
        return Outcome::updateRequired;
    return Outcome::page;
}

void setPeriodsForTesting(std::chrono::milliseconds blankWindow, std::chrono::milliseconds refetch)
{
    g_blankWindow = blankWindow.count() > 0 ? blankWindow : std::chrono::milliseconds(4000);
    g_refetch = refetch.count() > 0 ? refetch : std::chrono::milliseconds(300'000);
}

} // namespace config_gate

// m_wasActive has a default initialiser that reads m_appState, so m_appState must stay declared
// before it.
ConfigGate::ConfigGate(QWidget *page, QWidget *parent)
    : KitWidget(parent),
      m_page(page),
      m_cached(config_gate::cachedMobileConfig()),
      m_timer(new QTimer(this)),
      m_appState(QGuiApplication::applicationState())
{
    setObjectName(QStringLiteral("ConfigGate"));
    m_stack = new QStackedLayout(this);
    m_blank = new QWidget;
    // The first widget added to a stacked layout becomes its current one. That matches the initial
    // blank outcome, which matters because rebuild() returns early while the outcome stays blank.
    m_stack->addWidget(m_blank);
    if (m_page)
        m_stack->addWidget(m_page);

    // Blank for at most this long on a first start.
    m_timer->setSingleShot(true);
    m_timer->setInterval(config_gate::g_blankWindow);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Never set back: once the window has passed, later loads do not blank the page.
        m_timedOut = true;
        rebuild();
    });
    m_timer->start();
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &ConfigGate::onApplicationState);

    auto *watcher = new state::Watcher(this);
    watcher->watch(config_gate::mobileConfigProvider, [this](const state::AsyncValue<QJsonObject> &v) {
        m_loading = v.isLoading();
        // A first load, or a failure with no earlier value, falls back to the stored copy, so a
        // maintenance notice from the last run shows at once instead of a blank.
        m_document = v.hasValue() ? std::optional<QJsonObject>(v.value()) : m_cached;
        rebuild();
    });
}

ConfigGate::~ConfigGate() = default;

void ConfigGate::onApplicationState(Qt::ApplicationState state)
{
    const Qt::ApplicationState before = std::exchange(m_appState, state);
    // Back in the foreground: the document is fetched at once (unless a fetch runs already).
    // The window's first activation at start-up is no return: the gate's first fetch is
    // what the start asked for.
    const bool back = m_wasActive && before != Qt::ApplicationActive;
    // Set after `back` is worked out. Inactive to active at start-up gives back = false; going
    // inactive and active again later gives true. Set earlier, the first activation would count as
    // a return.
    if (state == Qt::ApplicationActive)
        m_wasActive = true;
    if (state == Qt::ApplicationActive && back && !m_loading)
        providers::appContainer->invalidate(config_gate::mobileConfigProvider);
}

QWidget *ConfigGate::shownWidget() const { return m_stack->currentWidget(); }

void ConfigGate::rebuild()
{
    using config_gate::Outcome;
    const Outcome next = config_gate::decide(m_document, m_loading, m_timedOut, main::appVersion());
    const QJsonObject doc = m_document.value_or(QJsonObject());
    // The busy state counts for the maintenance page alone, since no other outcome shows it.
    // Elsewhere a reload that brings the same document leaves the widgets untouched.
    const bool same = next == m_outcome && doc == m_shownDocument && (next != Outcome::maintenance || m_loading == m_shownBusy);
    if (same && (m_gatePage || next == Outcome::page || next == Outcome::blank))
        return;
    if (next != m_outcome) {
        // Indexed by the value of Outcome, so both lists have to keep the same order.
        static const char *const names[] = {"blank", "page", "maintenance", "update required"};
        logging::debug(lcConfig()) << "[config] gate:" << names[int(next)];
    }
    m_outcome = next;
    m_shownDocument = doc;
    m_shownBusy = m_loading;
    if (m_gatePage) {
        m_stack->removeWidget(m_gatePage);
        m_gatePage->deleteLater(); // the retry press that led here may still be running
        // The widget lives on until the event loop deletes it, so the pointer is cleared by hand;
        // the next rebuild() must not take it for the current notice.
        m_gatePage = nullptr;
    }
    switch (next) {
    case Outcome::blank: m_stack->setCurrentWidget(m_blank); break;
    case Outcome::page:
        if (m_page)
            m_stack->setCurrentWidget(m_page);
        break;
    case Outcome::maintenance:
        // The wrapped page stays in the stack, hidden, so its state is still there when the notice
        // goes.
        m_gatePage = config_gate::maintenancePage(doc, m_loading);
        m_stack->addWidget(m_gatePage);
        m_stack->setCurrentWidget(m_gatePage);
        break;
    case Outcome::updateRequired:
        m_gatePage = config_gate::updatePage(doc);
        m_stack->addWidget(m_gatePage);
        m_stack->setCurrentWidget(m_gatePage);
        break;
    }
}

} // namespace qm
