#pragma once
#include "core/api/api_error.h"
#include "core/api/cancel_handle.h"
#include "core/api/json_rows.h"
#include "core/ordered_json.h"
#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <exception>
#include <stdexcept>

namespace qm {

class ApiClient;

// A failure of the HTTP layer itself while a streamed reply is read (connection dropped,
// receive time-out, cancelled). Only the assistant stream lets it through.
struct HttpClientError : std::runtime_error {
    HttpClientError(int networkError, QString text)
        : std::runtime_error(text.toStdString()), networkError(networkError), text(std::move(text))
    {
    }
    int networkError; // QNetworkReply::NetworkError
    QString text;
};

// The only way to the service's REST API, backed by the run's ApiClient. Paths are relative to the base path
// ("sites/42", "notifications?limit=100"); leading "/" are dropped. Every non-success
// reply and every transport failure becomes an ApiError; a 401 with a session runs one
// shared token refresh and sends the request once more.
class Api {
public:
    Api() = delete;

    // The unwrapped body as it came (undefined when the envelope has no "data").
    static QCoro::Task<QJsonValue> get(QString path);
    // The body as a map; {} when it is not one.
    static QCoro::Task<QJsonObject> getJson(QString path);
    // The body as a map with the order of its members kept (QJsonObject sorts keys);
    // {} when it is not a map. Same failures as getJson.
    static QCoro::Task<OrderedJson> getJsonOrdered(QString path);
    // The map elements of the body; [] when it is not a list.
    static QCoro::Task<QList<QJsonObject>> getList(QString path);
    // The same, each element decoded only when it is read: for lists that grow with the
    // service's data. The members `indexed` of every row are found on the way (see
    // JsonRows::scan). Same failures as getJson.
    static QCoro::Task<api::JsonRows> getRows(QString path, QStringList indexed = {});
    // The lists that are the members `members` of the body's map, read as getRows, and
    // the map's other members.
    static QCoro::Task<api::JsonRows::Lists> getRowLists(QString path, QStringList members, QStringList indexed = {});
    static QCoro::Task<QJsonValue> post(QString path, QJsonValue body = QJsonObject());
    static QCoro::Task<QJsonObject> getJsonPost(QString path, QJsonValue body = QJsonObject());
    static QCoro::Task<QJsonValue> patch(QString path, QJsonValue body);
    static QCoro::Task<QJsonValue> put(QString path, QJsonValue body);
    // DELETE without a body ("delete" is taken by the language).
    static QCoro::Task<QJsonValue> del(QString path);

    // Renews the access token with the stored refresh token; true when new tokens were
    // stored. Concurrent callers share one request. Never throws.
    static QCoro::Task<bool> refreshSession();

    // POST "assistant", read as newline-delimited JSON: one map per line. Starts when
    // iterated. Cancelling the handle before the reply ends it quietly.
    static QCoro::AsyncGenerator<QJsonObject> postNdjson(QJsonObject body, CancelHandle cancel);

    // The client the calls above go through, which the start-up makes and owns (a test,
    // its fixture). Not owned here; forgotten when it is destroyed.
    static void use(ApiClient *client);
    // Throws std::logic_error while there is none.
    static ApiClient &client();
};

namespace client {
// Text to show for a failure: the ApiError's message, else the generic text.
QString errorMessage(const std::exception_ptr &failure);
QString errorMessage(const std::exception &failure);
} // namespace client

} // namespace qm
