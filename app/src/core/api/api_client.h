#pragma once
#include "core/api/cancel_handle.h"
#include "core/api/envelope.h"
#include "core/api/json_rows.h"
#include "core/api/single_flight.h"
#include "core/api/transport.h"
#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <chrono>

namespace qm {

namespace api {
class Session;
}

// The REST client behind the `Api` facade: requests with the envelope and error rules, a
// 401 answered by one shared token refresh and one retry, and the assistant's stream. The
// run's is made by the start-up and handed to the facade; a test may own others.
class ApiClient : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The service's address without the API's path: "https://host".
        QString origin = {};
        // Never null; outlives the client.
        api::Session *session = nullptr;
        std::chrono::milliseconds requestTimeout = std::chrono::seconds(25);
        std::chrono::milliseconds streamTimeout = std::chrono::seconds(720);
        // How soon the data cells ask again: a site while its crawl runs, and the user and
        // the notifications.
        std::chrono::milliseconds siteRefetch = std::chrono::seconds(10);
        std::chrono::milliseconds slowRefetch = std::chrono::seconds(60);
    };

    explicit ApiClient(Options options, QObject *parent = nullptr);
    ~ApiClient() override;

    // The success reply of one request (ApiError otherwise); `body` is sent as JSON.
    QCoro::Task<api::Reply> call(QByteArray method, QString path, std::optional<QJsonValue> body);
    // The same, unwrapped from the envelope.
    QCoro::Task<QJsonValue> request(QByteArray method, QString path, std::optional<QJsonValue> body);
    // GET of lists, their rows kept as the reply's bytes; see Api::getRows.
    QCoro::Task<api::JsonRows::Lists> rows(QString path, QStringList members, QStringList indexed);
    // Renews the access token with the stored refresh token; true when new tokens were
    // stored. Concurrent callers share one request. Never throws; only a refusal by the
    // service ends the session (through the request that needed the refresh).
    QCoro::Task<bool> refreshSession();
    // POST "assistant" read as newline-delimited JSON; see Api::postNdjson.
    QCoro::AsyncGenerator<QJsonObject> postNdjson(QJsonObject body, CancelHandle cancel);

    api::Transport &transport() { return m_transport; }
    api::Session &session() const { return m_session; }
    const Options &options() const { return m_options; }

private:
    // The shared refresh, with why it failed.
    QCoro::Task<api::Renewal> renew();
    QCoro::Task<api::Reply> send(QByteArray method, QString cleanPath, std::optional<QByteArray> body, bool retry,
                                 bool decodeSuccess = true);

    Options m_options;
    api::Session &m_session;
    api::Transport m_transport;
    api::SingleFlight m_refresh;
};

} // namespace qm
