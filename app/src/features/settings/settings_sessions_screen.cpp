/*
 * Lists the account's sign-in sessions and ends one or all of them. Two sources meet here: the
 * sessions provider drives the list through CellBody, while the devices provider is copied into
 * m_devices and only decides which cards carry the push mark. Ending one session invalidates both
 * providers, so the list comes back from fresh data instead of being edited in place. Ending all
 * of them asks first, then calls the service, then signs out this device.
 */
#include "features/settings/settings_sessions_screen.h"
#include "core/api/calls_account.h"
#include "core/api/client.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/auth/session.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/state/watcher.h"
#include "features/shared/cell_body.h"
#include "features/shared/screen_actions.h"
#include "ui/feedback/dialogs.h"
#include "ui/feedback/run_action.h"
#include "ui/feedback/toast.h"
#include "ui/icon.h"
#include "ui/layout/lazy_list.h"
#include "ui/layout/skeleton.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include <QPointer>

namespace qm {

namespace {

// One session: its device, the meta line and, for another device, the revoke button.
QWidget *sessionCard(const QJsonObject &session, bool push, std::function<void()> onRevoke)
{
    const SessionDto dto(session);
    const bool current = dto.current();
    // Only the exact value "ios" gets the phone_iphone icon; any other platform, an empty one too,
    // gets android.
    auto *icon = new ui::IconView(ui::Icon(dto.platform() == QLatin1String("ios") ? "phone_iphone" : "android"), 24, &AppTheme::textMuted);
    QList<QWidget *> head{
        (new ui::AppText(dto.deviceName().value_or(dto.platform()), ui::TextVariant::label))->setWeight(ui::TextWeight::semibold)};
    if (current)
        head << new ui::AppBadge(ui::Text::tr(QStringLiteral("settings.thisDevice")), Tone::success);
    // The session is copied into the lambda, which puts the line together, with its relative time
    // and translations, each time it runs.
    auto *meta =
        (new ui::AppText(ui::Text::of([session, push] { return settings::sessionMetaLine(session, push); }), ui::TextVariant::caption))
            ->setMuted();
    auto *texts = new ui::VCol({new ui::HRow(head, 6, ui::CrossAxis::center, ui::MainAxis::start, true), meta}, 4);
    QList<QWidget *> parts{icon, texts};
    // An empty onRevoke means the session cannot be ended from its card. The current session gets
    // no button even when a callback is given.
    if (!current && onRevoke) {
        parts << new ui::AppButton(ui::Text::tr(QStringLiteral("settings.revoke")), ui::ButtonVariant::secondary, ui::ButtonSize::sm,
                                   std::move(onRevoke));
    }
    auto *row = new ui::HRow(parts, 12, ui::CrossAxis::center);
    row->setFill(texts);
    auto *card = new ui::GlassCard(row);
    card->setVariant(current ? ui::CardVariant::outline : ui::CardVariant::glass)->setHue(current ? Hue::success : Hue::cyan);
    return card;
}

} // namespace

namespace settings {

QString sessionMetaLine(const QJsonObject &session, bool push)
{
    const SessionDto dto(session);
    QString line = i18n::tr(QStringLiteral("settings.lastUsed"),
                            {{QStringLiteral("when"), format::fmtAgo(session.value(QStringLiteral("lastUsedAt")))}});
    // A missing value and an empty one are treated alike, so no separator is left hanging. With
    // version 1.3.2, an empty ip and push on, the line is the last-used text, then "v1.3.2", then
    // the push text.
    if (const auto v = dto.appVersion(); v && !v->isEmpty())
        line += QStringLiteral(" · v") + *v;
    if (const auto ip = dto.ip(); ip && !ip->isEmpty())
        line += QStringLiteral(" · ") + *ip;
    if (push)
        line += QStringLiteral(" · ") + i18n::tr(QStringLiteral("settings.pushOn"));
    return line;
}

bool sessionHasPush(const QJsonObject &session, const providers::Maps &devices)
{
    // The link runs from device to session, so the devices are searched until one names this id.
    // An empty list, as while the devices are still loading, gives false.
    const QString id = models::js(session, QStringLiteral("id"));
    for (const QJsonObject &d : devices)
        if (DeviceDto(d).sessionId() == id)
            return true;
    return false;
}

} // namespace settings

SettingsSessionsScreen::SettingsSessionsScreen(QWidget *parent)
    : ui::AppScreen({.title = ui::Text::tr(QStringLiteral("settings.sessions")),
                     .onRefresh = [] { screens::startRefresh(providers::sessionsProvider); }},
                    {}, parent)
{
    addChild((new ui::AppText(ui::Text::tr(QStringLiteral("settings.sessionsIntro")), ui::TextVariant::body))->setMuted());
    // The skeleton uses the same row height of 80 that buildList gives as its estimate.
    m_body = new screens::CellBody<providers::Maps>(
        providers::sessionsProvider, [this](const providers::Maps &sessions) { return buildList(sessions); },
        [] { return new ui::SkeletonList(3, 80); });
    addChild(m_body);
    auto *all = new ui::AppButton(ui::Text::tr(QStringLiteral("settings.signOutAll")), ui::ButtonVariant::danger, ui::ButtonSize::md,
                                  [this] { async::detach(_signOutAll(), QStringLiteral("settings")); });
    all->setIcon(ui::Icon("logout"))->setExpand(true);
    addChild(all);

    // Only the devices' value counts; loading or failed means no push marks.
    auto *watcher = new state::Watcher(this);
    watcher->watch(providers::devicesProvider, [this](const state::AsyncValue<providers::Maps> &v) {
        const providers::Maps devices = v.hasValue() ? v.value() : providers::Maps();
        // An equal list would give the same push marks, so the redraw is skipped.
        if (devices == m_devices)
            return;
        m_devices = devices;
        // The body is tied to the sessions provider, so a change of devices has to ask for the
        // redraw itself. m_devices must be set before this, as the rows read it.
        m_body->rebuild();
    });
}

QWidget *SettingsSessionsScreen::buildList(const providers::Maps &sessions)
{
    ui::LazyList::Rows rows;
    rows.count = int(sessions.size());
    // Rows are built by index and possibly after buildList has returned, so the sessions are
    // captured by value. m_devices is read through the page at the time a row is built.
    rows.build = [this, sessions](int i) {
        const QJsonObject &s = sessions[i];
        const QString id = models::js(s, QStringLiteral("id"));
        // A session without an id cannot be revoked: no button for it.
        return sessionCard(
            s, settings::sessionHasPush(s, m_devices),
            id.isEmpty() ? std::function<void()>() : [this, id] { async::detach(_revoke(id), QStringLiteral("settings")); });
    };
    // m_list is a member so that keep is handed the list of the previous build; before the first
    // one it is null.
    return new ui::VCol({ui::LazyList::keep(m_list, {.spacing = 16, .estimatedRowHeight = 80}, std::move(rows))}, 0);
}

QCoro::Task<> SettingsSessionsScreen::_revoke(QString sessionId)
{
    // sessionId is a by-value parameter and lives in the coroutine's frame, so the lambda's
    // reference to it stays valid across the await.
    const std::function revoke = [&sessionId] { return api::revokeSession(sessionId); };
    const bool ok = co_await feedback::runAction(revoke, i18n::tr(QStringLiteral("settings.sessionRevoked")));
    // Both providers are renewed because the cards combine them: the session itself and its push
    // mark. After a failure nothing is invalidated and the list stays as it was.
    if (ok) {
        providers::appContainer->invalidate(providers::sessionsProvider);
        providers::appContainer->invalidate(providers::devicesProvider);
    }
}

QCoro::Task<> SettingsSessionsScreen::_signOutAll()
{
    const QString title = i18n::tr(QStringLiteral("settings.signOutAll"));
    const bool confirmed =
        co_await feedback::confirmDialog(this, title, i18n::tr(QStringLiteral("settings.signOutAllConfirm")), title, true);
    if (!confirmed)
        co_return;
    // The service call comes first: if it throws, the local sign-out is skipped, this device stays
    // signed in and the error is shown as a toast. The coroutine runs detached, so no caller
    // awaits it and failures have to be reported here.
    try {
        co_await api::signOutEverywhere();
        co_await session::signOut(false);
    } catch (...) {
        Toast::error(client::errorMessage(std::current_exception()));
    }
}

} // namespace qm
