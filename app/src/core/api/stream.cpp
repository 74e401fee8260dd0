// The assistant's stream: POST "assistant" read as newline-delimited JSON while it arrives.
#include "core/api/stream.h"
#include "core/api/api_error.h"
#include "core/i18n.h"
#include <QNetworkReply>

namespace qm::api {

namespace {

// Valid once a status has arrived, so a 500 counts as an answer too.
bool hasStatus(QNetworkReply *reply) { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid(); }

} // namespace

ReplyActivity::ReplyActivity(QNetworkReply *reply) : m_reply(reply) {}

ReplyActivity::~ReplyActivity() { disconnectAll(); }

// Skips the wait where no further signal may come: the reply is gone or finished, or its bytes are
// already there to read.
bool ReplyActivity::await_ready() const noexcept { return !m_reply || m_reply->isFinished() || m_reply->bytesAvailable() > 0; }

void ReplyActivity::await_suspend(std::coroutine_handle<> waiter)
{
    // All three connections go before the resume: one signal may follow another, and the coroutine
    // may destroy this awaiter as it runs on.
    auto wake = [this, waiter]() {
        disconnectAll();
        waiter.resume();
    };
    m_connections[0] = QObject::connect(m_reply, &QNetworkReply::metaDataChanged, m_reply, wake);
    m_connections[1] = QObject::connect(m_reply, &QNetworkReply::readyRead, m_reply, wake);
    m_connections[2] = QObject::connect(m_reply, &QNetworkReply::finished, m_reply, wake);
}

void ReplyActivity::disconnectAll()
{
    for (auto &c : m_connections)
        QObject::disconnect(c);
}

QCoro::Task<StreamStart> openStream(Transport &transport, QByteArray body, CancelHandle cancel)
{
    StreamStart out;
    // Cancelled beforehand, nothing is sent and the reply stays null.
    if (cancel.isCancelled()) {
        out.cancelled = true;
        co_return out;
    }
    out.reply = transport.start("POST", transport.request(QStringLiteral("assistant"), true, transport.streamTimeout()), body);
    QNetworkReply *raw = out.reply.get();
    const int id = cancel.onCancel([raw]() { raw->abort(); });
    while (!raw->isFinished() && !hasStatus(raw))
        co_await ReplyActivity(raw);
    // The callback holds a bare pointer, so it comes off before the reply passes to the caller.
    cancel.removeCallback(id);
    // Finishing without a status means an abort or a lost connection; the handle tells which.
    if (!hasStatus(raw)) {
        if (cancel.isCancelled())
            out.cancelled = true;
        else
            throw ApiError(0, QStringLiteral("offline"), i18n::tr(QStringLiteral("errors.offline")));
    }
    co_return out;
}

QCoro::Task<QByteArray> readWhole(QNetworkReply *reply, CancelHandle cancel)
{
    const int hook = cancel.onCancel([reply]() { reply->abort(); });
    QByteArray bytes;
    for (;;) {
        // Emptying the buffer first makes the next ReplyActivity wait; with bytes left it would be
        // ready at once.
        bytes += reply->readAll();
        if (reply->isFinished())
            break;
        co_await ReplyActivity(reply);
    }
    bytes += reply->readAll();
    cancel.removeCallback(hook);
    co_return bytes;
}

} // namespace qm::api
