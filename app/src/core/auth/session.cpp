#include "core/auth/session.h"
#include "core/api/client.h"
#include "core/api/models.h"
#include "core/api/path_segment.h"
#include "core/api/providers.h"
#include "core/app_version.h"
#include "core/async.h"
#include "core/auth/biometric.h"
#include "core/auth/store.h"
#include "core/i18n.h"
#include "core/logging.h"
#include "core/push/push.h"
#include "core/state/app_container.h"
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>

namespace qm::session {

// Where the user refresh takes its GET "me" reply from. Not in the anonymous namespace: a
// coroutine's parameter, and where sources are compiled in batches a frame's member of an
// internal type is warned about.
enum class MeSource { request, cell };

namespace {
// A session reply without an access token is a failed sign-in, never a session that
// every request would then be refused with.
QString _accessToken(const QJsonObject &reply)
{
    const QString token = models::js(reply, QStringLiteral("accessToken"));
    if (token.isEmpty())
        throw ApiError(0, QStringLiteral("error"), i18n::tr(QStringLiteral("errors.generic")));
    return token;
}

QJsonObject _complete(const QJsonObject &reply)
{
    _accessToken(reply);
    AuthStore::instance().setSession(reply);
    providers::clearQueryCache();
    return models::jmo(reply, QStringLiteral("user"));
}

QString _currentOrgId()
{
    const auto &org = AuthStore::instance().value().org;
    return org ? OrgSummary(*org).id() : QString();
}

// The user refresh, its reply from `source`. The "me" cell asks for the same reply, so at
// start-up, when nothing can have been fetched yet, the refresh takes the cell's first one
// instead of sending a request of its own; later the cell may hold an older reply.
QCoro::Task<std::optional<QJsonObject>> _refreshMe(MeSource source)
{
    const QString asked = _currentOrgId();
    QJsonObject reply;
    try {
        if (source == MeSource::cell)
            reply = co_await providers::appContainer->future(providers::meProvider);
        else
            reply = co_await Api::getJson(QStringLiteral("me"));
    } catch (...) {
        co_return std::nullopt;
    }
    // Switched (or signed out) while it ran: the reply is about the organisation left.
    if (_currentOrgId() != asked)
        co_return std::nullopt;
    AuthStore &store = AuthStore::instance();
    store.setUser(models::jmo(reply, QStringLiteral("user")));
    store.setOrgs(models::jl(reply, QStringLiteral("orgs")));
    const QJsonObject org = models::jmo(reply, QStringLiteral("org"));
    const QString id = OrgSummary(org).id();
    const auto &current = store.value().org;
    if (!id.isEmpty() && (!current || OrgSummary(*current).id() != id))
        store.setOrg(org);
    co_return reply;
}

// Whether the service still took the session: nothing on screen changes when a restored
// session holds, so the log is the one place that tells (support, the whole-program tests).
QCoro::Task<> _refreshInBackground(MeSource source = MeSource::request)
{
    const std::optional<QJsonObject> me = co_await _refreshMe(source);
    logging::debug(lcSession()) << "[session] user" << (me ? "refreshed" : "not refreshed");
}

std::optional<QString> &_machineName()
{
    static std::optional<QString> name;
    return name;
}
} // namespace

QCoro::Task<QJsonObject> deviceInfo()
{
    if (!_machineName()) {
        // A failed read is not remembered, so the next call tries again.
        const QString name = QSysInfo::machineHostName();
        if (!name.isEmpty())
            _machineName() = name;
    }
    co_return QJsonObject{
        {QStringLiteral("platform"), QStringLiteral("windows")},
        {QStringLiteral("name"), _machineName() ? QJsonValue(*_machineName()) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("appVersion"), main::appVersion()},
    };
}

QCoro::Task<QString> deviceName()
{
    const QJsonObject device = co_await deviceInfo();
    const QString name = models::js(device, QStringLiteral("name"));
    co_return name.isEmpty() ? QStringLiteral("desktop") : name;
}

QCoro::Task<QJsonObject> signIn(QString email, QString password)
{
    const QJsonObject device = co_await deviceInfo();
    const QJsonObject body{
        {QStringLiteral("email"), email.trimmed()}, {QStringLiteral("password"), password}, {QStringLiteral("device"), device}};
    const QJsonObject reply = co_await Api::getJsonPost(QStringLiteral("auth/login"), body);
    co_return _complete(reply);
}

QCoro::Task<QJsonObject> signUp(std::optional<QString> company, QString email, QString name, QString password)
{
    QJsonObject body{{QStringLiteral("name"), name}, {QStringLiteral("email"), email.trimmed()}, {QStringLiteral("password"), password}};
    if (company && !company->isEmpty())
        body.insert(QStringLiteral("company"), *company);
    body.insert(QStringLiteral("device"), co_await deviceInfo());
    const QJsonObject reply = co_await Api::getJsonPost(QStringLiteral("auth/register"), body);
    co_return _complete(reply);
}

QCoro::Task<QJsonObject> signInWithAppleToken(QString identityToken, std::optional<QString> fullName)
{
    const QJsonObject device = co_await deviceInfo();
    const QJsonObject body{{QStringLiteral("identityToken"), identityToken},
                           {QStringLiteral("fullName"), fullName ? QJsonValue(*fullName) : QJsonValue(QJsonValue::Null)},
                           {QStringLiteral("device"), device}};
    const QJsonObject reply = co_await Api::getJsonPost(QStringLiteral("auth/apple"), body);
    co_return _complete(reply);
}

QCoro::Task<> signOut(bool serverSide)
{
    if (serverSide && AuthStore::instance().value().token) {
        // Signing out locally must not depend on the service.
        try {
            co_await Push::unregister();
        } catch (...) {
        }
        try {
            co_await Api::post(QStringLiteral("auth/logout"));
        } catch (...) {
        }
    }
    AuthStore::instance().clear();
    providers::clearQueryCache();
}

QCoro::Task<QJsonObject> switchOrg(QString orgId)
{
    const QJsonObject reply = co_await Api::getJsonPost(QStringLiteral("orgs/") + api::pathSegment(orgId) + QStringLiteral("/switch"));
    const QString token = _accessToken(reply);
    const QJsonObject org = models::jmo(reply, QStringLiteral("org"));
    AuthStore::instance().setAccess(token, org);
    providers::clearQueryCache();
    async::detach(_refreshInBackground(), QStringLiteral("session"));
    co_return org;
}

QCoro::Task<std::optional<QJsonObject>> refreshMe() { return _refreshMe(MeSource::request); }

QCoro::Task<> bootstrapSession()
{
    AuthStore &store = AuthStore::instance();
    co_await store.hydrate();
    if (!store.value().refreshToken || !store.value().user) {
        store.setStatus(AuthStatus::signedOut);
        co_return;
    }
    // The user is asked for before the signed-in pages react to the status, so that the
    // request is on its way while they are built; one request serves the refresh and the
    // "me" cell the frame shows.
    async::detach(_refreshInBackground(MeSource::cell), QStringLiteral("session"));
    store.setStatus(AuthStatus::signedIn);
}

QCoro::Task<bool> unlockWithBiometric()
{
    // The prompt's task in a local: g++ 12 leaves a task awaited inside a condition alive,
    // its frame with it.
    QCoro::Task<bool> prompt = biometric::authenticateBiometric();
    const bool confirmed = co_await std::move(prompt);
    if (!confirmed)
        co_return false;
    AuthStore::instance().setStatus(AuthStatus::signedIn);
    async::detach(_refreshInBackground(), QStringLiteral("session"));
    co_return true;
}

} // namespace qm::session
