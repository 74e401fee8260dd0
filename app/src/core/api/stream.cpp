// The assistant's stream: POST "assistant" read as newline-delimited JSON while it arrives.
#include "core/api/api_client.h"
#include "core/api/api_error.h"
#include "core/api/client.h"
#include "core/api/envelope.h"
#include "core/api/ndjson_reader.h"
#include "core/i18n.h"
#include <QNetworkReply>
#include <QPointer>
#include <coroutine>

namespace qm {

namespace {

QString text(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

bool hasStatus(QNetworkReply *reply) { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid(); }

} // namespace

// The stream's types are not in the anonymous namespace: the coroutine frames hold them, and
// where sources are compiled in batches a frame's member of an internal type is warned about.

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

// The stream request up to its status line; aborted on cancellation.
struct StreamStart {
    api::ReplyPtr reply;
    bool cancelled = false;
};

// Takes the stream's cancellation callback off when the stream ends, however it ends.
struct StreamUnhook {
    CancelHandle cancel;
    int id;
    ~StreamUnhook() { cancel.removeCallback(id); }
};

namespace {

QCoro::Task<StreamStart> openStream(api::Transport &transport, QByteArray body, CancelHandle cancel)
{
    StreamStart out;
    if (cancel.isCancelled()) {
        out.cancelled = true;
        co_return out;
    }
    out.reply = transport.start("POST", transport.request(QStringLiteral("assistant"), true, transport.streamTimeout()), body);
    QNetworkReply *raw = out.reply.get();
    const int id = cancel.onCancel([raw]() { raw->abort(); });
    while (!raw->isFinished() && !hasStatus(raw))
        co_await ReplyActivity(raw);
    cancel.removeCallback(id);
    if (!hasStatus(raw)) {
        if (cancel.isCancelled())
            out.cancelled = true;
        else
            throw ApiError(0, QStringLiteral("offline"), text("errors.offline"));
    }
    co_return out;
}

} // namespace

QCoro::AsyncGenerator<QJsonObject> ApiClient::postNdjson(QJsonObject body, CancelHandle cancel)
{
    QPointer<ApiClient> self(this);
    const QByteArray bytes = api::encodeBody(body);
    StreamStart start = co_await openStream(m_transport, bytes, cancel);
    if (start.cancelled)
        co_return;
    int status = api::statusOf(start.reply.get());
    if (status == 401 && self) {
        // Whatever the path and whether or not a token was sent.
        start.reply.reset();
        if (co_await self->refreshSession() && self) {
            start = co_await openStream(self->m_transport, bytes, cancel);
            if (start.cancelled)
                co_return;
            status = api::statusOf(start.reply.get());
        }
    }
    if (status == 401)
        expireSession();
    QNetworkReply *reply = start.reply.get();
    if (status < 200 || status > 299) {
        // The error body says why, as on every other request ("plan_required": the plan has
        // no assistant).
        const int hook = cancel.onCancel([reply]() { reply->abort(); });
        QByteArray bytes;
        for (;;) {
            bytes += reply->readAll();
            if (reply->isFinished())
                break;
            co_await ReplyActivity(reply);
        }
        bytes += reply->readAll();
        cancel.removeCallback(hook);
        if (cancel.isCancelled())
            co_return;
        api::successOf(api::makeReply(status, bytes));
    }

    const int id = cancel.onCancel([reply]() { reply->abort(); });
    StreamUnhook unhook{cancel, id};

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
        throw ApiError(status, QStringLiteral("error"), text("errors.generic"));
}

} // namespace qm
