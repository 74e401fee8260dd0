// The notification poll of the desktop bridge and its desktop toasts.
#include "core/api/calls_desktop.h"
#include "core/api/models.h"
#include "core/api/providers.h"
#include "core/async.h"
#include "core/auth/store.h"
#include "core/logging.h"
#include "core/prefs.h"
#include "core/state/app_container.h"
#include "desktop/desktop_bridge.h"
#include "desktop/desktop_notifications.h"
#include "desktop/tray_state.h"
#include <QDebug>
#include <algorithm>
#include <limits>

namespace qm::desktop_bridge {

namespace {

// Severity to the order of the toasts: "critical" 0, "warning" 1, anything else 2.
int _rank(const QString &severity)
{
    // The match is exact and case-sensitive, so "Critical" ranks 2 like any unknown severity.
    if (severity == QLatin1String("critical"))
        return 0;
    if (severity == QLatin1String("warning"))
        return 1;
    return 2;
}

} // namespace

} // namespace qm::desktop_bridge

namespace qm {

namespace {

using namespace std::chrono_literals;

// Preference key for the largest createdAt of the latest non-empty reply, which lets the next poll
// or run tell new items from old ones.
const QString kWatermark = QStringLiteral("qm.desktop.lastNotif");
std::chrono::milliseconds g_firstPoll = 5s;
std::chrono::milliseconds g_period = 60s;

desktop::ToastIdentity toastIdentity()
{
    return {QStringLiteral("Quillmor"), QStringLiteral("Tovrane.Quillmor"), QStringLiteral("9b6f2a3e-5c1d-4e8a-9f27-3d6b8c41a5e2"),
            QString()};
}

QString createdAt(const Notif &n) { return models::js(n.json(), QStringLiteral("createdAt")); }

} // namespace

void DesktopBridge::setPollTimesForTesting(std::chrono::milliseconds first, std::chrono::milliseconds period)
{
    // A zero or negative time restores the default. startPolling reads both values when it runs,
    // so they must be set before it.
    g_firstPoll = first.count() > 0 ? first : 5s;
    g_period = period.count() > 0 ? period : 60s;
}

void DesktopBridge::startPolling()
{
    m_pollTimer.setInterval(g_period);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { async::detach(_check(), QStringLiteral("desktop")); });
    // The repeating timer first fires after a whole period, hence the separate single shot: with
    // the defaults, checks start at about 5 s, 60 s and 120 s.
    m_pollTimer.start();
    // Bound to this view: once it is gone the poll has nothing to do.
    QTimer::singleShot(g_firstPoll, this, [this] { async::detach(_check(), QStringLiteral("desktop")); });
}

QCoro::Task<> DesktopBridge::_initNotifications()
{
    // The bridge can be destroyed while this coroutine is suspended, so members are touched only
    // after checking this pointer.
    QPointer<DesktopBridge> self(this);
    // Built outside the co_await: g++ 12 mishandles converted temporaries there.
    const std::function<void(QString)> onClick = [self](QString payload) {
        // The notification object lives as long as the process and keeps this callback, so a click
        // may arrive after the bridge is gone.
        if (self)
            async::detach(self->_show(payload), QStringLiteral("desktop"));
    };
    const desktop::ToastIdentity identity = toastIdentity();
    try {
        co_await desktop::DesktopNotifications::instance().initialize(identity, onClick);
        // _check shows toasts only once this is set.
        if (self)
            m_notificationsReady = true;
    } catch (const std::exception &e) {
        logging::debug(lcDesktop()) << "[desktop] notifications unavailable:" << e.what();
    }
}

QCoro::Task<> DesktopBridge::_check()
{
    QPointer<DesktopBridge> self(this);
    // Every failure ends the poll quietly; the next one starts from the stored watermark.
    try {
        if (!providers::appContainer.isInitialised())
            co_return;
        const AuthState auth = providers::appContainer->read(store::authProvider).value();
        if (auth.status != AuthStatus::signedIn)
            co_return;

        const QJsonObject reply = co_await api::latestNotifications();
        if (!self)
            co_return;
        // Clamped before narrowing: 3000000000 becomes 2147483647 and a negative count becomes 0.
        m_unread = int(std::clamp<qint64>(Me(reply).unread(), 0, std::numeric_limits<int>::max()));
        // Without a tray there is no menu to rebuild; the toasts still come.
        if (desktop::trayIconExists())
            co_await _menu();
        if (!self)
            co_return;

        // Read before the new value is stored below, since freshness is judged against the
        // previous poll.
        const std::optional<QString> watermark = Prefs::get(kWatermark);
        const QList<Notif> items = NotificationsResult(reply).items();
        QList<Notif> fresh;
        // The comparison is on strings and strict: an item whose createdAt equals the watermark
        // counts as already seen.
        for (const Notif &n : items)
            if (n.unread() && (!watermark || createdAt(n) > *watermark))
                fresh.append(n);
        if (!items.isEmpty()) {
            QString newest = createdAt(items.first());
            for (const Notif &n : items)
                newest = std::max(newest, createdAt(n));
            // Stored before any toast is shown, so a toast that throws does not bring the same
            // items back at the next poll.
            const std::optional<QString> stored = newest;
            co_await Prefs::set(kWatermark, stored);
            if (!self)
                co_return;
        }
        // Without an earlier watermark this poll only sets the starting point; otherwise the whole
        // unread backlog would pop up.
        if (!watermark || !m_notificationsReady)
            co_return;

        // Stable, so items of equal severity keep the order of the reply: info, critical A,
        // warning, critical B becomes critical A, critical B, warning, info.
        std::stable_sort(fresh.begin(), fresh.end(), [](const Notif &a, const Notif &b) {
            return desktop_bridge::_rank(models::js(a.json(), QStringLiteral("severity")))
                < desktop_bridge::_rank(models::js(b.json(), QStringLiteral("severity")));
        });
        auto &toasts = desktop::DesktopNotifications::instance();
        // At most three toasts per poll. Further fresh items get none later either, because the
        // watermark has already moved past them.
        for (qsizetype i = 0; i < std::min<qsizetype>(3, fresh.size()); ++i) {
            const Notif &n = fresh.at(i);
            // The same notification id gives the same toast id. The href is the payload that a
            // click hands to _show.
            co_await toasts.show(desktop::DesktopNotifications::stableId(n.id()), n.title(), n.body().value_or(QString()),
                                 n.href().value_or(QStringLiteral("/notifications")));
            if (!self)
                co_return;
        }
        // Covers all fresh items, including those beyond the three shown as toasts.
        if (!fresh.isEmpty()) {
            providers::appContainer->invalidate(providers::notificationsProvider);
            providers::appContainer->invalidate(providers::meProvider);
        }
    } catch (...) {
    }
}

} // namespace qm
