#include "core/api/transport.h"
#include "core/api/api_error.h"
#include "core/api/api_session.h"
#include "core/app_version.h"
#include "core/i18n.h"
#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace qm::api {

namespace {

bool transportFailure(QNetworkReply::NetworkError e, int status)
{
    // Errors below 200 are the connection's (and the proxy's); the others derive from a
    // status that did arrive.
    return status == 0 || (e > QNetworkReply::NoError && e < QNetworkReply::ContentAccessDenied);
}

bool timedOut(QNetworkReply::NetworkError e)
{
    // A transfer time-out aborts the reply; nothing else cancels these requests.
    return e == QNetworkReply::TimeoutError || e == QNetworkReply::OperationCanceledError;
}

// Set on the replies close() ends, so that their callers are told "offline", not "timeout".
constexpr char kEndedByClose[] = "qm.endedByClose";

[[noreturn]] void throwOffline(const char *code = "offline")
{
    throw ApiError(0, QString::fromLatin1(code), i18n::tr(QStringLiteral("errors.offline")));
}

QByteArray bodyOf(QNetworkReply *reply)
{
    // The whole body has arrived: read at its size in one piece. readAll() on a reply grows
    // its buffer to twice the body and copies it once more on the way, which at a reply of
    // megabytes is a fifth of the time to the page's first frame.
    return reply->read(std::max<qint64>(0, reply->bytesAvailable()));
}

} // namespace

void ReplyDeleter::operator()(QNetworkReply *reply) const
{
    // Whoever waited on the reply is gone: its waits go first, so that nothing resumes from
    // the abort. Only these signals: disconnecting every one would also cut QtNetwork's own
    // line from the reply to its request, and a running reply left that way kept its
    // connection busy until the service ended the answer (six of them, and every further
    // request to the service waited).
    QObject::disconnect(reply, &QNetworkReply::finished, nullptr, nullptr);
    QObject::disconnect(reply, &QNetworkReply::errorOccurred, nullptr, nullptr);
    QObject::disconnect(reply, &QNetworkReply::metaDataChanged, nullptr, nullptr);
    QObject::disconnect(reply, &QNetworkReply::redirected, nullptr, nullptr);
    QObject::disconnect(reply, &QNetworkReply::downloadProgress, nullptr, nullptr);
    QObject::disconnect(reply, &QNetworkReply::uploadProgress, nullptr, nullptr);
    QObject::disconnect(reply, &QIODevice::readyRead, nullptr, nullptr);
    QObject::disconnect(reply, &QIODevice::readChannelFinished, nullptr, nullptr);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

void abortRunning(QNetworkAccessManager &manager, const char *mark)
{
    const QList<QNetworkReply *> replies = manager.findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (const QPointer<QNetworkReply> reply : replies) {
        if (!reply || !reply->isRunning())
            continue;
        if (mark)
            reply->setProperty(mark, true);
        reply->abort();
    }
}

QString cleanPath(QString path)
{
    qsizetype n = 0;
    while (n < path.size() && path.at(n) == QLatin1Char('/'))
        ++n;
    return path.mid(n);
}

int statusOf(QNetworkReply *reply) { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

Transport::Transport(const QString &origin, const Session &session, std::chrono::milliseconds requestTimeout,
                     std::chrono::milliseconds streamTimeout)
    : m_base(origin + QStringLiteral("/api/mobile/v1/")),
      m_session(session),
      m_requestTimeout(requestTimeout),
      m_streamTimeout(streamTimeout)
{
}

Transport::~Transport() = default;

void Transport::close()
{
    m_closed = true;
    if (!m_manager)
        return;
    abortRunning(*m_manager, kEndedByClose);
}

QUrl Transport::url(const QString &path) const { return QUrl(m_base + api::cleanPath(path)); }

QNetworkAccessManager &Transport::manager()
{
    // Created at the first request.
    if (!m_manager) {
        m_manager = std::make_unique<QNetworkAccessManager>();
        m_manager->setAutoDeleteReplies(false);
    }
    return *m_manager;
}

QNetworkRequest Transport::request(const QString &cleanPath, bool authorise, std::chrono::milliseconds timeout) const
{
    QNetworkRequest request{url(cleanPath)};
    request.setRawHeader("accept", "application/json");
    request.setRawHeader("accept-language", I18n::current().toUtf8());
    request.setRawHeader("x-app-version", main::appVersion().toUtf8());
    if (authorise) {
        const std::optional<QString> token = m_session.accessToken();
        if (token && !token->isEmpty())
            request.setRawHeader("authorization", "Bearer " + token->toUtf8());
    }
    request.setTransferTimeout(int(timeout.count()));
    // The bearer (and a refresh token in a body) never leaves the service's origin: a
    // redirect elsewhere ends the request.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

ReplyPtr Transport::start(const QByteArray &method, const QNetworkRequest &request, const std::optional<QByteArray> &body)
{
    if (m_closed)
        throwOffline();
    QNetworkRequest r = request;
    if (body)
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkAccessManager &nam = manager();
    if (method == "GET")
        return ReplyPtr(nam.get(r));
    if (method == "DELETE" && !body)
        return ReplyPtr(nam.deleteResource(r));
    return ReplyPtr(nam.sendCustomRequest(r, method, body.value_or(QByteArray())));
}

QCoro::Task<Reply> Transport::transfer(QByteArray method, QString cleanPath, std::optional<QByteArray> body, bool authorise,
                                       bool decodeSuccess)
{
    // Members are read before the reply is awaited only: the reply is all that is used after.
    ReplyPtr reply = start(method, request(cleanPath, authorise, m_requestTimeout), body);
    co_await reply.get();
    if (reply->property(kEndedByClose).toBool())
        throwOffline();
    const int status = statusOf(reply.get());
    const auto error = reply->error();
    // A redirect to another origin is the service's answer, not a lost connection.
    if (error == QNetworkReply::InsecureRedirectError)
        throw ApiError(status, QStringLiteral("error"), i18n::tr(QStringLiteral("errors.generic")));
    if (transportFailure(error, status))
        throwOffline(timedOut(error) ? "timeout" : "offline");
    co_return makeReply(status, bodyOf(reply.get()), decodeSuccess);
}

} // namespace qm::api
