#pragma once
// The assistant stream's reading steps, for ApiClient::postNdjson.
#include "core/api/cancel_handle.h"
#include "core/api/transport.h"
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QPointer>
#include <coroutine>

class QNetworkReply;

namespace qm::api {

// Resumes on the reply's next sign of life: headers, body bytes or the end.
class ReplyActivity {
public:
    explicit ReplyActivity(QNetworkReply *reply);
    ~ReplyActivity();

    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> waiter);
    void await_resume() const noexcept {}

private:
    void disconnectAll();
    QPointer<QNetworkReply> m_reply;
    QMetaObject::Connection m_connections[3];
};

// The stream request up to its status line; aborted on cancellation.
struct StreamStart {
    ReplyPtr reply;
    bool cancelled = false;
};

QCoro::Task<StreamStart> openStream(Transport &transport, QByteArray body, CancelHandle cancel);

// The whole body of a reply that is not the stream (an error's); cancelling ends the read.
QCoro::Task<QByteArray> readWhole(QNetworkReply *reply, CancelHandle cancel);

// Takes the stream's cancellation callback off when the stream ends, however it ends.
struct StreamUnhook {
    CancelHandle cancel;
    int id;
    ~StreamUnhook() { cancel.removeCallback(id); }
};

} // namespace qm::api
