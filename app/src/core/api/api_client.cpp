#include "core/api/api_client.h"
#include "core/api/api_error.h"
#include "core/api/api_session.h"
#include "core/api/client.h"
#include "core/api/models.h"
#include "core/api/ndjson_reader.h"
#include "core/api/path_segment.h"
#include "core/api/stream.h"
#include "core/app_version.h"
#include "core/events.h"
#include "core/i18n.h"
#include "core/logging.h"
#include <QDebug>
#include <QNetworkReply>
#include <QPointer>
#include <stdexcept>

namespace qm {

namespace {

// Paths below the base that never start a token refresh on 401.
const QStringList kExempt = {
    QStringLiteral("auth/login"), QStringLiteral("auth/register"),        QStringLiteral("auth/google"),
    QStringLiteral("auth/apple"), QStringLiteral("auth/refresh"),         QStringLiteral("auth/forgot"),
    QStringLiteral("auth/reset"), QStringLiteral("auth/cancel-deletion"), QStringLiteral("config"),
};

bool exempt(const QString &cleanPath)
{
    for (const auto &prefix : kExempt)
        if (cleanPath.startsWith(prefix))
            return true;
    return false;
}

// One refresh request; stores the new tokens when they came and the session is still the
// one that asked. Only a refusal ends the session: without an answer it stays as it is.
QCoro::Task<api::Renewal> renewTokens(api::Transport &transport, api::Session &session, QString refreshToken)
{
    api::Reply reply;
    try {
        const QJsonObject body{{QStringLiteral("refreshToken"), refreshToken}, {QStringLiteral("appVersion"), main::appVersion()}};
        reply = co_await transport.transfer("POST", QStringLiteral("auth/refresh"), api::encodeBody(body), false);
    } catch (const ApiError &e) {
        // No reply (offline, time-out) or a redirect out of the origin.
        qDebug().noquote() << QStringLiteral("[api] token refresh unanswered (%1): the session is kept").arg(e.code);
        co_return api::Renewal::unavailable(e);
    }
    if (reply.status < 200 || reply.status > 299) {
        if (!api::refusesRenewal(reply.status)) {
            qDebug().noquote() << QStringLiteral("[api] token refresh unanswered (%1): the session is kept").arg(reply.status);
            co_return api::Renewal::unavailable(api::unansweredRenewal(reply.status));
        }
        if (reply.body.isObject() && reply.body.toObject().value(QStringLiteral("error")) == QLatin1String("deletion_pending")) {
            AppEvents::emit(AppEvent::deletionPending);
            co_return api::Renewal::refused();
        }
        const bool adopted = co_await session.takeStoredRenewal(refreshToken);
        co_return adopted ? api::Renewal::renewed() : api::Renewal::refused();
    }
    const QJsonValue ok = reply.body.isObject() ? reply.body.toObject().value(QStringLiteral("ok")) : QJsonValue();
    if (!(ok.isBool() && ok.toBool()))
        co_return api::Renewal::refused();
    const QJsonObject data = models::asJson(reply.body.toObject().value(QStringLiteral("data")));
    const QString access = models::js(data, QStringLiteral("accessToken"));
    if (access.isEmpty())
        co_return api::Renewal::refused();
    // A sign-out (or another sign-in) while the refresh ran must not be undone by it.
    if (session.refreshToken() != std::optional<QString>(refreshToken))
        co_return api::Renewal::refused();
    const QJsonValue org = data.value(QStringLiteral("org"));
    session.setTokens(access, models::js(data, QStringLiteral("refreshToken")),
                      org.isObject() ? std::optional<QJsonObject>(org.toObject()) : std::nullopt);
    co_return api::Renewal::renewed();
}

// Ends the stored session once and tells the event bus: requests that failed together, or
// that were sent before it ended, tell nobody again.
void endSession(api::Session &session)
{
    if (!session.accessToken() && !session.refreshToken())
        return;
    session.clear();
    AppEvents::emit(AppEvent::sessionExpired);
}

api::Session &sessionOf(const ApiClient::Options &options)
{
    if (!options.session)
        throw std::invalid_argument("an API client needs a session");
    return *options.session;
}

} // namespace

ApiClient::ApiClient(Options options, QObject *parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_session(sessionOf(m_options)),
      m_transport(m_options.origin, m_session, m_options.requestTimeout, m_options.streamTimeout)
{
}

ApiClient::~ApiClient()
{
    // While the whole client still stands: the callers that resume may still reach it (a
    // refresh in its single flight, a request asked for again).
    m_transport.close();
}

QCoro::Task<api::Reply> ApiClient::send(QByteArray method, QString cleanPath, std::optional<QByteArray> body, bool retry,
                                        bool decodeSuccess)
{
    // An empty or dot segment means an id was missing or odd: nothing goes out for it.
    if (api::hasBadSegment(cleanPath)) {
        logging::warning(lcApi()) << "[api] refused a request path with an empty or dot segment:" << method << cleanPath;
        throw ApiError(0, QStringLiteral("error"), i18n::tr(QStringLiteral("errors.generic")));
    }
    QPointer<ApiClient> self(this);
    api::Session &session = m_session;
    const std::optional<QString> sentWith = session.accessToken();
    api::Reply reply = co_await m_transport.transfer(method, cleanPath, body, true, decodeSuccess);
    if (reply.status == 401 && retry && sentWith && !exempt(cleanPath) && self) {
        // Renewed while this request was out (its 401 came after the shared refresh had
        // ended): sent once more with the new token, not renewed again.
        if (const std::optional<QString> now = session.accessToken(); now && now != sentWith)
            co_return co_await self->send(method, cleanPath, body, false, decodeSuccess);
        const api::Renewal renewal = co_await self->renew();
        if (renewal.outcome == api::Renewal::Outcome::unavailable)
            throw *renewal.failure;
        if (renewal.outcome == api::Renewal::Outcome::refused)
            endSession(session);
        else if (self)
            co_return co_await self->send(method, cleanPath, body, false, decodeSuccess);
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

QCoro::Task<api::JsonRows::Lists> ApiClient::rows(QString path, QStringList members, QStringList indexed)
{
    const QString clean = api::cleanPath(std::move(path));
    const api::Reply reply = co_await send(QByteArrayLiteral("GET"), clean, std::nullopt, true, false);
    if (reply.status < 200 || reply.status > 299)
        api::successOf(reply); // throws its ApiError
    // A body that is no JSON document is no empty success.
    std::optional<api::JsonRows::Lists> rows = api::JsonRows::scanEach(reply.bytes, members, indexed);
    if (!rows)
        throw ApiError(reply.status, QStringLiteral("error"), i18n::tr(QStringLiteral("errors.generic")));
    co_return *std::move(rows);
}

QCoro::Task<bool> ApiClient::refreshSession() { co_return (co_await renew()).outcome == api::Renewal::Outcome::renewed; }

QCoro::Task<api::Renewal> ApiClient::renew()
{
    const auto refreshToken = m_session.refreshToken();
    if (!refreshToken)
        co_return api::Renewal::refused();
    // Started (when none runs) before join first suspends, while this client surely lives.
    api::SingleFlight::Job job = [this, token = *refreshToken] { return renewTokens(m_transport, m_session, token); };
    co_return co_await m_refresh.join(std::move(job));
}

QCoro::AsyncGenerator<QJsonObject> ApiClient::postNdjson(QJsonObject body, CancelHandle cancel)
{
    QPointer<ApiClient> self(this);
    api::Session &session = m_session;
    const QByteArray bytes = api::encodeBody(body);
    api::StreamStart start = co_await api::openStream(m_transport, bytes, cancel);
    if (start.cancelled)
        co_return;
    int status = api::statusOf(start.reply.get());
    if (status == 401 && self) {
        // Whatever the path and whether or not a token was sent. The 401 stays for its
        // body until another request replaces it.
        const api::Renewal renewal = co_await self->renew();
        if (renewal.outcome == api::Renewal::Outcome::unavailable)
            throw *renewal.failure;
        if (renewal.outcome == api::Renewal::Outcome::renewed && self) {
            start.reply.reset();
            start = co_await api::openStream(self->m_transport, bytes, cancel);
            if (start.cancelled)
                co_return;
            status = api::statusOf(start.reply.get());
        }
    }
    if (status == 401)
        endSession(session);
    QNetworkReply *reply = start.reply.get();
    if (status < 200 || status > 299) {
        // The error body says why, as on every other request ("plan_required": the plan has
        // no assistant).
        const QByteArray error = co_await api::readWhole(reply, cancel);
        if (cancel.isCancelled())
            co_return;
        api::successOf(api::makeReply(status, error));
    }

    const int id = cancel.onCancel([reply]() { reply->abort(); });
    const api::StreamUnhook unhook{cancel, id};

    NdjsonReader reader;
    qint64 received = 0;
    for (;;) {
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        if (!chunk.isEmpty()) {
            for (QJsonObject event : reader.feed(chunk))
                co_yield event;
        }
        if (reply->isFinished() && reply->bytesAvailable() == 0)
            break;
        co_await api::ReplyActivity(reply);
    }
    if (reply->error() != QNetworkReply::NoError)
        throw HttpClientError(int(reply->error()), reply->errorString());
    if (received == 0)
        throw ApiError(status, QStringLiteral("error"), i18n::tr(QStringLiteral("errors.generic")));
}

} // namespace qm
