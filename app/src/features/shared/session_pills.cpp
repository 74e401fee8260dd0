#include "features/shared/session_pills.h"
#include "core/api/calls_account.h"
#include "core/api/models_account.h"
#include "core/async.h"
#include "core/auth/store.h"
#include "ui/brand/pills.h"

namespace qm::screens {

namespace {

void showCurrentOrg(ui::OrgPill *pill)
{
    const AuthState &s = AuthStore::instance().value();
    pill->setOrg(s.org ? std::optional<QString>(OrgSummary(*s.org).name()) : std::nullopt, s.orgs.size());
}

QCoro::Task<> sendChosenLocale(QString code)
{
    try {
        co_await api::updateProfileLocale(code);
    } catch (...) {
    }
}

} // namespace

ui::OrgPill *orgPill()
{
    auto *pill = new ui::OrgPill;
    QObject::connect(&AuthStore::instance(), &AuthStore::changed, pill, [pill] { showCurrentOrg(pill); });
    showCurrentOrg(pill);
    return pill;
}

ui::LanguagePill *languagePill() { return new ui::LanguagePill(&tellServiceLanguage); }

void tellServiceLanguage(const QString &code)
{
    if (AuthStore::instance().value().status == AuthStatus::signedIn)
        async::detach(sendChosenLocale(code), QStringLiteral("i18n"));
}

} // namespace qm::screens
