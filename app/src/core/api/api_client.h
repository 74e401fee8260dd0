#pragma once
#include "core/api/cancel_handle.h"
#include "core/api/envelope.h"
#include "core/api/single_flight.h"
#include "core/api/transport.h"
#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>

namespace qm {

// The REST client behind the `Api` facade: requests with the envelope and error rules, a
// 401 answered by one shared token refresh and one retry, and the assistant's stream. The
// run has one (the facade's); a test may own another.
class ApiClient : public QObject {
    Q_OBJECT
public:
    explicit ApiClient(QObject *parent = nullptr);
    ~ApiClient() override;

    // The success reply of one request (ApiError otherwise); `body` is sent as JSON.
    QCoro::Task<api::Reply> call(QByteArray method, QString path, std::optional<QJsonValue> body);
    // The same, unwrapped from the envelope.
    QCoro::Task<QJsonValue> request(QByteArray method, QString path, std::optional<QJsonValue> body);
    // Renews the access token with the stored refresh token; true when new tokens were
    // stored. Concurrent callers share one request. Never throws.
    QCoro::Task<bool> refreshSession();
    // POST "assistant" read as newline-delimited JSON; see Api::postNdjson.
    QCoro::AsyncGenerator<QJsonObject> postNdjson(QJsonObject body, CancelHandle cancel);

    api::Transport &transport() { return m_transport; }

    // Ends the stored session once and tells the event bus: requests that failed together,
    // or that were sent before it ended, tell nobody again.
    static void expireSession();

private:
    QCoro::Task<api::Reply> send(QByteArray method, QString cleanPath, std::optional<QByteArray> body, bool retry);

    api::Transport m_transport;
    api::SingleFlight m_refresh;
};

} // namespace qm
