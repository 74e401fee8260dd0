#pragma once
#include "core/ordered_json.h"
#include <QByteArray>
#include <QJsonValue>
#include <optional>

namespace qm::api {

// One whole reply of the service: its status and body.
struct Reply {
    int status = 0;
    QJsonValue body; // undefined when the bytes are not JSON
    bool decoded = false;
    QByteArray bytes;
};

// A request body as compact JSON (a scalar too).
QByteArray encodeBody(const QJsonValue &value);
// The body as JSON (any value); none when it is not a JSON document (empty, HTML, cut short).
std::optional<QJsonValue> decodeBody(const QByteArray &bytes);
// `decodeSuccess` false: a 2xx body is left as bytes for the caller to read (its rows).
Reply makeReply(int status, QByteArray bytes, bool decodeSuccess = true);

// The reply when it is a success that decodes, else its ApiError (the service's "error"
// and "message" when it gave them). A "forbidden" reply also tells the event bus.
const Reply &successOf(const Reply &reply);
// The envelope's "data" when the body is a map with "ok" (undefined without "data"), else
// the body itself.
QJsonValue unwrap(const QJsonValue &body);
// The same for a body read with its member order kept; {} when the result is no map.
// Throws the generic ApiError when the bytes are no JSON.
OrderedJson unwrapOrdered(const Reply &reply);

} // namespace qm::api
