/*
 * Builds the organisation and language pills and ties them to the session. The organisation pill
 * owns its watcher, so the watching ends with the pill. A language pick goes to
 * tellServiceLanguage(), which starts a detached request only when the user is signed in.
 */
#include "features/shared/session_pills.h"
#include "core/api/calls_account.h"
#include "core/api/models_account.h"
#include "core/async.h"
#include "core/auth/store.h"
#include "core/state/app_container.h"
#include "core/state/watcher.h"
#include "features/shared/screen_actions.h"
#include "ui/brand/pills.h"

namespace qm::screens {

namespace {

void showCurrentOrg(ui::OrgPill *pill, const AuthState &s)
{
    // Without a current organisation the name is none, but the number of organisations is still
    // passed on.
    pill->setOrg(s.org ? std::optional<QString>(OrgSummary(*s.org).name()) : std::nullopt, s.orgs.size());
}

QCoro::Task<> sendChosenLocale(QString code)
{
    // Failures of all kinds end here, because the task is detached and no caller waits for its
    // result.
    try {
        co_await api::updateProfileLocale(code);
    } catch (...) {
    }
}

} // namespace

ui::OrgPill *orgPill()
{
    auto *pill = new ui::OrgPill;
    pill->setOnSwitch([pill] { screens::open(pill, QStringLiteral("/org-switcher")); });
    auto *watcher = new state::Watcher(pill);
    watcher->watch(store::authProvider,
                   [pill](const state::AsyncValue<AuthState> &v) { showCurrentOrg(pill, v.valueOr(AuthState::initial())); });
    return pill;
}

ui::LanguagePill *languagePill() { return new ui::LanguagePill(&tellServiceLanguage); }

void tellServiceLanguage(const QString &code)
{
    const AuthState auth = providers::appContainer->read(store::authProvider).valueOr(AuthState::initial());
    if (auth.status == AuthStatus::signedIn)
        async::detach(sendChosenLocale(code), QStringLiteral("i18n"));
}

} // namespace qm::screens
