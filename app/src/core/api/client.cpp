#include "core/api/client.h"
#include "core/api/models.h"
#include "core/api/ndjson_reader.h"
#include "core/api/path_segment.h"
#include "core/app_version.h"
#include "core/async.h"
#include "core/auth/store.h"
#include "core/env.h"
#include "core/events.h"
#include "core/i18n.h"
#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <coroutine>
#include <memory>
#include <optional>

namespace qm {

namespace {

using namespace std::chrono_literals;

std::chrono::milliseconds g_requestTimeout = 25s;
std::chrono::milliseconds g_streamTimeout = 720s;

// Paths below the base that never start a token refresh on 401.
const QStringList kExempt = {
    QStringLiteral("auth/login"),  QStringLiteral("auth/register"), QStringLiteral("auth/google"),
    QStringLiteral("auth/apple"),  QStringLiteral("auth/refresh"),  QStringLiteral("auth/forgot"),
    QStringLiteral("auth/reset"),  QStringLiteral("auth/cancel-deletion"), QStringLiteral("config"),
};

QString _text(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

QNetworkAccessManager &_nam()
{
    // One manager for the run, created at the first request.
    static QPointer<QNetworkAccessManager> nam;
    if (!nam) {
        nam = new QNetworkAccessManager(QCoreApplication::instance());
        nam->setAutoDeleteReplies(false);
    }
    return *nam;
}

struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const
    {
        // Destroying a running reply cancels its request quietly; abort() would report a
        // second error for a reply whose error status is still on its way.
        reply->disconnect();
        reply->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

QString _clean(QString path)
{
    qsizetype n = 0;
    while (n < path.size() && path.at(n) == QLatin1Char('/'))
        ++n;
    return path.mid(n);
}

bool _exempt(const QString &cleanPath)
{
    for (const auto &prefix : kExempt)
        if (cleanPath.startsWith(prefix))
            return true;
    return false;
}

QNetworkRequest _headers(const QString &cleanPath, bool authorise, std::chrono::milliseconds timeout)
{
    QNetworkRequest request{QUrl(Api::urlFor(cleanPath))};
    request.setRawHeader("accept", "application/json");
    request.setRawHeader("accept-language", I18n::current().toUtf8());
    request.setRawHeader("x-app-version", main::appVersion().toUtf8());
    if (authorise) {
        const auto &token = AuthStore::instance().value().token;
        if (token && !token->isEmpty())
            request.setRawHeader("authorization", "Bearer " + token->toUtf8());
    }
    request.setTransferTimeout(int(timeout.count()));
    return request;
}

QByteArray _encode(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

// The body as JSON (any value); none when it is not a JSON document (empty, HTML,
// cut short).
std::optional<QJsonValue> _decode(const QByteArray &bytes)
{
    // Maps and lists directly (the usual case, without copying the body); other values
    // through models::decodeJson, which also reads scalars.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && doc.isObject())
        return doc.object();
    if (error.error == QJsonParseError::NoError && doc.isArray())
        return doc.array();
    if (bytes.trimmed().isEmpty())
        return std::nullopt;
    return models::decodeJson(bytes);
}

bool _transportFailure(QNetworkReply::NetworkError e, int status)
{
    // Errors below 200 are the connection's (and the proxy's); the others derive from a
    // status that did arrive.
    return status == 0 || (e > QNetworkReply::NoError && e < QNetworkReply::ContentAccessDenied);
}

bool _timedOut(QNetworkReply::NetworkError e)
{
    // A transfer time-out aborts the reply; nothing else cancels these requests.
    return e == QNetworkReply::TimeoutError || e == QNetworkReply::OperationCanceledError;
}

int _status(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

ReplyPtr _start(const QByteArray &method, const QNetworkRequest &request, const std::optional<QByteArray> &body)
{
    QNetworkRequest r = request;
    if (body)
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkAccessManager &nam = _nam();
    if (method == "GET")
        return ReplyPtr(nam.get(r));
    if (method == "DELETE" && !body)
        return ReplyPtr(nam.deleteResource(r));
    return ReplyPtr(nam.sendCustomRequest(r, method, body.value_or(QByteArray())));
}

struct Reply {
    int status = 0;
    QJsonValue body; // undefined when the bytes are not JSON
    bool decoded = false;
    QByteArray bytes;
};

// Sends one request and waits for the whole reply; no reply at all becomes ApiError.
QCoro::Task<Reply> _transfer(QByteArray method, QString cleanPath, std::optional<QByteArray> body, bool authorise)
{
    ReplyPtr reply = _start(method, _headers(cleanPath, authorise, g_requestTimeout), body);
    co_await reply.get();
    const int status = _status(reply.get());
    const auto error = reply->error();
    if (_transportFailure(error, status)) {
        if (_timedOut(error))
            throw ApiError(0, QStringLiteral("timeout"), _text("errors.offline"));
        throw ApiError(0, QStringLiteral("offline"), _text("errors.offline"));
    }
    Reply out{status, {}, false, reply->readAll()};
    if (const auto body = _decode(out.bytes)) {
        out.body = *body;
        out.decoded = true;
    }
    co_return out;
}

// The session ends once: requests that failed together, or that were sent before it
// ended, tell nobody again (a fourth toast would push the first one out).
void _expire()
{
    AuthStore &store = AuthStore::instance();
    if (!store.value().token && !store.value().refreshToken)
        return;
    store.clear();
    AppEvents::emit(AppEvent::sessionExpired);
}

QCoro::Task<Reply> _send(QByteArray method, QString path, std::optional<QByteArray> body, bool retry)
{
    const QString clean = _clean(std::move(path));
    // An empty or dot segment means an id was missing or odd: nothing goes out for it.
    if (api::hasBadSegment(clean)) {
        qWarning().noquote() << "[api] refused a request path with an empty or dot segment:" << method << clean;
        throw ApiError(0, QStringLiteral("error"), _text("errors.generic"));
    }
    const bool hadToken = AuthStore::instance().value().token.has_value();
    Reply reply = co_await _transfer(method, clean, body, true);
    if (reply.status == 401 && retry && hadToken && !_exempt(clean)) {
        if (co_await Api::refreshSession())
            co_return co_await _send(method, clean, body, false);
        _expire();
    }
    co_return reply;
}

// A success reply that decodes, else the ApiError of the reply.
const Reply &_success(const Reply &reply)
{
    if (reply.status >= 200 && reply.status <= 299) {
        // A body that does not decode (an HTML page, a cut-off document, nothing) is no
        // empty success.
        if (!reply.decoded)
            throw ApiError(reply.status, QStringLiteral("error"), _text("errors.generic"));
        return reply;
    }
    QString code = reply.status == 429 ? QStringLiteral("rate_limited") : QStringLiteral("error");
    QString message = _text("errors.generic");
    if (reply.body.isObject()) {
        const QJsonObject o = reply.body.toObject();
        if (o.value(QStringLiteral("error")).isString())
            code = o.value(QStringLiteral("error")).toString();
        const QJsonValue m = o.value(QStringLiteral("message"));
        if (m.isString() && !m.toString().isEmpty())
            message = m.toString();
    }
    if (code == QLatin1String("rate_limited"))
        message = _text("errors.rateLimited");
    if (code == QLatin1String("forbidden"))
        AppEvents::emit(AppEvent::readOnly);
    throw ApiError(reply.status, code, message);
}

QCoro::Task<Reply> _call(QByteArray method, QString path, std::optional<QJsonValue> body)
{
    std::optional<QByteArray> bytes;
    if (body)
        bytes = _encode(*body);
    const Reply reply = co_await _send(std::move(method), std::move(path), std::move(bytes), true);
    co_return _success(reply);
}

QCoro::Task<QJsonValue> _request(QByteArray method, QString path, std::optional<QJsonValue> body)
{
    const Reply reply = co_await _call(std::move(method), std::move(path), std::move(body));
    if (reply.body.isObject() && reply.body.toObject().contains(QStringLiteral("ok")))
        co_return reply.body.toObject().value(QStringLiteral("data"));
    co_return reply.body;
}

// The refresh that is running, shared by every request that meets a 401 meanwhile.
class RefreshFlight : public QObject {
    Q_OBJECT
public:
    bool done = false;
    bool result = false;
Q_SIGNALS:
    void finished();
};

std::shared_ptr<RefreshFlight> &_flight()
{
    static std::shared_ptr<RefreshFlight> f;
    return f;
}

QCoro::Task<bool> _refresh(QString refreshToken)
{
    try {
        const QJsonObject body{{QStringLiteral("refreshToken"), refreshToken},
                               {QStringLiteral("appVersion"), main::appVersion()}};
        const Reply reply = co_await _transfer("POST", QStringLiteral("auth/refresh"), _encode(body), false);
        if (reply.status < 200 || reply.status > 299) {
            if (reply.body.isObject()
                && reply.body.toObject().value(QStringLiteral("error")) == QLatin1String("deletion_pending"))
                AppEvents::emit(AppEvent::deletionPending);
            co_return false;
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

QCoro::Task<> _runFlight(std::shared_ptr<RefreshFlight> flight, QString refreshToken)
{
    const bool result = co_await _refresh(std::move(refreshToken));
    // Cleared before anyone hears the result, so that the next 401 starts a new refresh.
    if (_flight() == flight)
        _flight().reset();
    flight->result = result;
    flight->done = true;
    Q_EMIT flight->finished();
}

// Resumes on the reply's next sign of life: headers, body bytes or the end.
class ReplyActivity {
public:
    explicit ReplyActivity(QNetworkReply *reply) : m_reply(reply) {}
    ~ReplyActivity() { disconnectAll(); }

    bool await_ready() const noexcept { return !m_reply || m_reply->isFinished() || m_reply->bytesAvailable() > 0; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        auto wake = [this, waiter]() {
            disconnectAll();
            waiter.resume();
        };
        m_connections[0] = QObject::connect(m_reply, &QNetworkReply::metaDataChanged, m_reply, wake);
        m_connections[1] = QObject::connect(m_reply, &QNetworkReply::readyRead, m_reply, wake);
        m_connections[2] = QObject::connect(m_reply, &QNetworkReply::finished, m_reply, wake);
    }
    void await_resume() const noexcept {}

private:
    void disconnectAll()
    {
        for (auto &c : m_connections)
            QObject::disconnect(c);
    }
    QPointer<QNetworkReply> m_reply;
    QMetaObject::Connection m_connections[3];
};

bool _hasStatus(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

// Starts the stream request and waits for its status line; aborts it on cancellation.
struct StreamStart {
    ReplyPtr reply;
    bool cancelled = false;
};

QCoro::Task<StreamStart> _openStream(QByteArray body, CancelHandle cancel)
{
    StreamStart out;
    if (cancel.isCancelled()) {
        out.cancelled = true;
        co_return out;
    }
    out.reply = _start("POST", _headers(QStringLiteral("assistant"), true, g_streamTimeout), body);
    QNetworkReply *raw = out.reply.get();
    const int id = cancel.onCancel([raw]() { raw->abort(); });
    while (!raw->isFinished() && !_hasStatus(raw))
        co_await ReplyActivity(raw);
    cancel.removeCallback(id);
    if (!_hasStatus(raw)) {
        if (cancel.isCancelled())
            out.cancelled = true;
        else
            throw ApiError(0, QStringLiteral("offline"), _text("errors.offline"));
    }
    co_return out;
}

} // namespace

QString Api::urlFor(const QString &path) { return Env::apiBaseUrl() + QStringLiteral("/api/mobile/v1/") + _clean(path); }

void Api::setTimeoutsForTesting(std::chrono::milliseconds request, std::chrono::milliseconds stream)
{
    g_requestTimeout = request.count() > 0 ? request : std::chrono::milliseconds(25s);
    g_streamTimeout = stream.count() > 0 ? stream : std::chrono::milliseconds(720s);
}

QCoro::Task<QJsonValue> Api::get(QString path) { co_return co_await _request("GET", std::move(path), std::nullopt); }

QCoro::Task<QJsonObject> Api::getJson(QString path)
{
    co_return models::asJson(co_await _request("GET", std::move(path), std::nullopt));
}

QCoro::Task<OrderedJson> Api::getJsonOrdered(QString path)
{
    const Reply reply = co_await _call("GET", std::move(path), std::nullopt);
    const std::optional<OrderedJson> doc = OrderedJson::parse(reply.bytes);
    if (!doc)
        throw ApiError(reply.status, QStringLiteral("error"), _text("errors.generic"));
    const OrderedJson *body = &*doc;
    if (doc->isObject() && doc->contains(QStringLiteral("ok")))
        body = doc->find(QStringLiteral("data"));
    co_return body && body->isObject() ? *body : OrderedJson::object();
}

QCoro::Task<QList<QJsonObject>> Api::getList(QString path)
{
    co_return models::asList(co_await _request("GET", std::move(path), std::nullopt));
}

QCoro::Task<QJsonValue> Api::post(QString path, QJsonValue body)
{
    co_return co_await _request("POST", std::move(path), std::move(body));
}

QCoro::Task<QJsonObject> Api::getJsonPost(QString path, QJsonValue body)
{
    co_return models::asJson(co_await _request("POST", std::move(path), std::move(body)));
}

QCoro::Task<QJsonValue> Api::patch(QString path, QJsonValue body)
{
    co_return co_await _request("PATCH", std::move(path), std::move(body));
}

QCoro::Task<QJsonValue> Api::put(QString path, QJsonValue body)
{
    co_return co_await _request("PUT", std::move(path), std::move(body));
}

QCoro::Task<QJsonValue> Api::del(QString path) { co_return co_await _request("DELETE", std::move(path), std::nullopt); }

QCoro::Task<bool> Api::refreshSession()
{
    const auto refreshToken = AuthStore::instance().value().refreshToken;
    if (!refreshToken)
        co_return false;
    std::shared_ptr<RefreshFlight> flight = _flight();
    if (!flight) {
        flight = std::make_shared<RefreshFlight>();
        _flight() = flight;
        async::detach(_runFlight(flight, *refreshToken), QStringLiteral("api"));
    }
    if (!flight->done)
        co_await qCoro(flight.get(), &RefreshFlight::finished);
    co_return flight->result;
}

QCoro::AsyncGenerator<QJsonObject> Api::postNdjson(QJsonObject body, CancelHandle cancel)
{
    const QByteArray bytes = _encode(body);
    StreamStart start = co_await _openStream(bytes, cancel);
    if (start.cancelled)
        co_return;
    int status = _status(start.reply.get());
    if (status == 401) {
        // Whatever the path and whether or not a token was sent.
        start.reply.reset();
        if (co_await refreshSession()) {
            start = co_await _openStream(bytes, cancel);
            if (start.cancelled)
                co_return;
            status = _status(start.reply.get());
        }
    }
    if (status == 401)
        _expire();
    if (status < 200 || status > 299)
        throw ApiError(status, QStringLiteral("error"), _text("errors.generic"));
    QNetworkReply *reply = start.reply.get();

    const int id = cancel.onCancel([reply]() { reply->abort(); });
    struct Unhook {
        CancelHandle cancel;
        int id;
        ~Unhook() { cancel.removeCallback(id); }
    } unhook{cancel, id};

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
        co_await ReplyActivity(reply);
    }
    if (reply->error() != QNetworkReply::NoError)
        throw HttpClientError(int(reply->error()), reply->errorString());
    if (received == 0)
        throw ApiError(status, QStringLiteral("error"), _text("errors.generic"));
}

namespace client {

QString errorMessage(const std::exception &failure)
{
    if (const auto *e = dynamic_cast<const ApiError *>(&failure); e && !e->message.isEmpty())
        return e->message;
    return _text("errors.generic");
}

QString errorMessage(const std::exception_ptr &failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return errorMessage(e);
    } catch (...) {
    }
    return _text("errors.generic");
}

} // namespace client

} // namespace qm

#include "client.moc"
