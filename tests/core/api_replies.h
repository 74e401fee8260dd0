#pragma once
// What the core tests make of the client's replies: the error a failed call carries, and a
// reply of the stand-in's with its own status, body and type.
#include "core/api/api_client.h"
#include "standin/server.h"
#include <QByteArray>
#include <QString>
#include <exception>

namespace qmtest {

// The ApiError in `failure`; status -1 when there is none or it is of another kind.
inline qm::ApiError apiErrorOf(std::exception_ptr failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const qm::ApiError &e) {
        return e;
    } catch (const std::exception &e) {
        return qm::ApiError(-1, QStringLiteral("not an ApiError"), QString::fromUtf8(e.what()));
    }
    return qm::ApiError(-1, QStringLiteral("no failure"), QString());
}

inline qm::standin::Script scripted(const QString &path, int status, QByteArray body, QByteArray type = "application/json")
{
    qm::standin::Script s;
    s.path = path;
    s.status = status;
    s.body = std::move(body);
    s.contentType = std::move(type);
    return s;
}

} // namespace qmtest
