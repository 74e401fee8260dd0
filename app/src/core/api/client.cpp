/*
 * Forwards the static calls of Api to the ApiClient set with Api::use, and reshapes replies into
 * maps, lists, ordered JSON or rows. Api::use has to come before the first request, because
 * client() throws while none is set. The errorMessage overloads turn a caught failure into text to
 * show.
 */
#include "core/api/client.h"
#include "core/api/api_client.h"
#include "core/api/models.h"
#include "core/i18n.h"
#include <QPointer>
#include <stdexcept>

namespace qm {

namespace {

QPointer<ApiClient> &clientInUse()
{
    static QPointer<ApiClient> client;
    return client;
}

} // namespace

void Api::use(ApiClient *client) { clientInUse() = client; }

ApiClient &Api::client()
{
    ApiClient *client = clientInUse();
    if (!client)
        throw std::logic_error("no API client is in use");
    return *client;
}

// Not a coroutine, so a missing client throws at the call itself; in getJson, which is one, the
// same exception comes out when the task is awaited.
QCoro::Task<QJsonValue> Api::get(QString path) { return client().request("GET", std::move(path), std::nullopt); }

QCoro::Task<QJsonObject> Api::getJson(QString path)
{
    co_return models::asJson(co_await client().request("GET", std::move(path), std::nullopt));
}

QCoro::Task<OrderedJson> Api::getJsonOrdered(QString path)
{
    // The whole reply is needed here, since unwrapOrdered reads its raw bytes; a QJsonValue would
    // already have lost the member order.
    const api::Reply reply = co_await client().call("GET", std::move(path), std::nullopt);
    co_return api::unwrapOrdered(reply);
}

QCoro::Task<QList<QJsonObject>> Api::getList(QString path)
{
    co_return models::asList(co_await client().request("GET", std::move(path), std::nullopt));
}

QCoro::Task<api::JsonRows> Api::getRows(QString path, QStringList indexed)
{
    // Arguments as locals: temporaries inside co_await are destroyed twice by g++ 12.
    const QStringList members;
    const api::JsonRows::Lists lists = co_await client().rows(std::move(path), members, std::move(indexed));
    // Relies on one entry being there when no member is named, as JsonRows::scanEach provides: the
    // body's own list, or no rows when the body is not a list.
    co_return lists.rows.first();
}

QCoro::Task<api::JsonRows::Lists> Api::getRowLists(QString path, QStringList members, QStringList indexed)
{
    return client().rows(std::move(path), std::move(members), std::move(indexed));
}

QCoro::Task<QJsonValue> Api::post(QString path, QJsonValue body) { return client().request("POST", std::move(path), std::move(body)); }

QCoro::Task<QJsonObject> Api::getJsonPost(QString path, QJsonValue body)
{
    co_return models::asJson(co_await client().request("POST", std::move(path), std::move(body)));
}

QCoro::Task<QJsonValue> Api::patch(QString path, QJsonValue body) { return client().request("PATCH", std::move(path), std::move(body)); }

QCoro::Task<QJsonValue> Api::put(QString path, QJsonValue body) { return client().request("PUT", std::move(path), std::move(body)); }

QCoro::Task<QJsonValue> Api::del(QString path) { return client().request("DELETE", std::move(path), std::nullopt); }

QCoro::Task<bool> Api::refreshSession() { return client().refreshSession(); }

QCoro::AsyncGenerator<QJsonObject> Api::postNdjson(QJsonObject body, CancelHandle cancel)
{
    return client().postNdjson(std::move(body), std::move(cancel));
}

namespace client {

QString errorMessage(const std::exception &failure)
{
    // An ApiError without a message falls through to the generic text, and so does an
    // HttpClientError, whose own text is not shown.
    if (const auto *e = dynamic_cast<const ApiError *>(&failure); e && !e->message.isEmpty())
        return e->message;
    return i18n::tr(QStringLiteral("errors.generic"));
}

QString errorMessage(const std::exception_ptr &failure)
{
    try {
        // Rethrowing a null pointer is undefined, so it is skipped and ends at the generic text,
        // as does a thrown value that is not a std::exception.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return errorMessage(e);
    } catch (...) {
    }
    return i18n::tr(QStringLiteral("errors.generic"));
}

} // namespace client

} // namespace qm
