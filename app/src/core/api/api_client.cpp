#include "core/api/api_client.h"
#include "core/api/api_error.h"
#include "core/api/models.h"
#include "core/api/path_segment.h"
#include "core/app_version.h"
#include "core/auth/store.h"
#include "core/events.h"
#include "core/i18n.h"
#include <QDebug>
#include <QPointer>
#include <QCoro/QCoroTimer>

namespace qm {

namespace {

using namespace std::chrono_literals;

constexpr auto kStoredRenewalWait = 1s;

// Paths below the base that never start a token refresh on 401.
const QStringList kExempt = {
    QStringLiteral("auth/login"),  QStringLiteral("auth/register"), QStringLiteral("auth/google"),
    QStringLiteral("auth/apple"),  QStringLiteral("auth/refresh"),  QStringLiteral("auth/forgot"),
    QStringLiteral("auth/reset"),  QStringLiteral("auth/cancel-deletion"), QStringLiteral("config"),
};

bool exempt(const QString &cleanPath)
{
    for (const auto &prefix : kExempt)
        if (cleanPath.startsWith(prefix))
            return true;
    return false;
}

// Another program on the same stored session may have renewed it first: the service then
// refuses the refresh token this program holds, and secure storage holds the newer one.
// True when this program goes on with those; false when the stored session holds the
// refused token itself (or none), which ends it.
QCoro::Task<bool> takeRenewalFromStorage(QString refused)
{
    AuthStore &store = AuthStore::instance();
    // The other program writes its tokens just after it got them: look once more a moment
    // later before giving up.
    for (int look = 0; look < 2; ++look) {
        if (look > 0)
            co_await QCoro::sleepFor(kStoredRenewalWait);
        const std::optional<AuthState> stored = co_await store.stored();
        // Signed out, or in again, meanwhile: that stands.
        if (store.value().refreshToken != std::optional<QString>(refused))
            co_return false;
        if (!stored || !stored->refreshToken || stored->refreshToken->isEmpty())
            co_return false;
        if (*stored->refreshToken == refused)
            continue;
        if (stored->userId() != store.value().userId()) {
            // Another account signed in there: this session ends here, that one stays stored.
            store.forget();
            AppEvents::emit(AppEvent::sessionExpired);
            co_return false;
        }
        qDebug().noquote() << "[api] went on with the session renewed by another program";
        store.adoptTokens(*stored);
        co_return true;
    }
    co_return false;
}

// One refresh request; stores the new tokens when they came and the session is still the
// one that asked.
QCoro::Task<bool> renewTokens(api::Transport &transport, QString refreshToken)
{
    try {
        const QJsonObject body{{QStringLiteral("refreshToken"), refreshToken},
                               {QStringLiteral("appVersion"), main::appVersion()}};
        const api::Reply reply = co_await transport.transfer("POST", QStringLiteral("auth/refresh"),
                                                             api::encodeBody(body), false);
        if (reply.status < 200 || reply.status > 299) {
            if (reply.body.isObject()
                && reply.body.toObject().value(QStringLiteral("error")) == QLatin1String("deletion_pending")) {
                AppEvents::emit(AppEvent::deletionPending);
                co_return false;
            }
            co_return co_await takeRenewalFromStorage(refreshToken);
        }
        const QJsonValue ok = reply.body.isObject() ? reply.body.toObject().value(QStringLiteral("ok")) : QJsonValue();
        if (!(ok.isBool() && ok.toBool()))
            co_return false;
        const QJsonObject data = models::asJson(reply.body.toObject().value(QStringLiteral("data")));
        const QString access = models::js(data, QStringLiteral("accessToken"));
        if (access.isEmpty())
            co_return false;
        // A sign-out (or another sign-in) while the refresh ran must not be undone by it.
        if (AuthStore::instance().value().refreshToken != std::optional<QString>(refreshToken))
            co_return false;
        const QJsonValue org = data.value(QStringLiteral("org"));
        AuthStore::instance().setTokens(access, models::js(data, QStringLiteral("refreshToken")),
                                        org.isObject() ? std::optional<QJsonObject>(org.toObject()) : std::nullopt);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

} // namespace

ApiClient::ApiClient(QObject *parent) : QObject(parent) {}

ApiClient::~ApiClient() = default;

void ApiClient::expireSession()
{
    AuthStore &store = AuthStore::instance();
    if (!store.value().token && !store.value().refreshToken)
        return;
    store.clear();
    AppEvents::emit(AppEvent::sessionExpired);
}

QCoro::Task<api::Reply> ApiClient::send(QByteArray method, QString cleanPath, std::optional<QByteArray> body, bool retry)
{
    // An empty or dot segment means an id was missing or odd: nothing goes out for it.
    if (api::hasBadSegment(cleanPath)) {
        qWarning().noquote() << "[api] refused a request path with an empty or dot segment:" << method << cleanPath;
        throw ApiError(0, QStringLiteral("error"), i18n::tr(QStringLiteral("errors.generic")));
    }
    QPointer<ApiClient> self(this);
    const bool hadToken = AuthStore::instance().value().token.has_value();
    api::Reply reply = co_await m_transport.transfer(method, cleanPath, body, true);
    if (reply.status == 401 && retry && hadToken && !exempt(cleanPath) && self) {
        const bool renewed = co_await self->refreshSession();
        if (!renewed)
            expireSession();
        else if (self)
            co_return co_await self->send(method, cleanPath, body, false);
    }
    co_return reply;
}

QCoro::Task<api::Reply> ApiClient::call(QByteArray method, QString path, std::optional<QJsonValue> body)
{
    std::optional<QByteArray> bytes;
    if (body)
        bytes = api::encodeBody(*body);
    const api::Reply reply = co_await send(std::move(method), api::cleanPath(std::move(path)), std::move(bytes), true);
    co_return api::successOf(reply);
}

QCoro::Task<QJsonValue> ApiClient::request(QByteArray method, QString path, std::optional<QJsonValue> body)
{
    const api::Reply reply = co_await call(std::move(method), std::move(path), std::move(body));
    co_return api::unwrap(reply.body);
}

QCoro::Task<bool> ApiClient::refreshSession()
{
    const auto refreshToken = AuthStore::instance().value().refreshToken;
    if (!refreshToken)
        co_return false;
    // Started (when none runs) before join first suspends, while this client surely lives.
    api::SingleFlight::Job job = [this, token = *refreshToken] { return renewTokens(m_transport, token); };
    co_return co_await m_refresh.join(std::move(job));
}

} // namespace qm
