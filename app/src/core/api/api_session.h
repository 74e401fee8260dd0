#pragma once
#include "core/state/provider.h"
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QMetaObject>
#include <QString>
#include <functional>
#include <optional>

namespace qm::api {

// The session the API sends its requests for, as much of it as the API needs: the bearer,
// the refresh token and what a renewal or an expiry changes, and what the data cells
// follow. The authentication store is the run's; it outlives every client.
class Session {
public:
    // Sent as the bearer; none (or "") sends no authorization header.
    virtual std::optional<QString> accessToken() const = 0;
    virtual std::optional<QString> refreshToken() const = 0;
    // Keeps the tokens (and organisation) a renewal brought.
    virtual void setTokens(QString token, QString refreshToken, std::optional<QJsonObject> org) = 0;
    // The service refused `refused`: another program on the same stored session may have
    // renewed it first. True when this program goes on with the tokens stored since.
    virtual QCoro::Task<bool> takeStoredRenewal(QString refused) = 0;
    // Ends the session, the stored one too.
    virtual void clear() = 0;

    // What the data cells follow: they rebuild when the organisation changes, and wait
    // while a stored session is restored.
    virtual const state::Provider<QString> &organisationCell() const = 0;
    virtual const state::Provider<bool> &signedInCell() const = 0;
    virtual bool restoring() const = 0;
    virtual bool signedIn() const = 0;
    // Calls `then` at once on each change until the connection is undone.
    virtual QMetaObject::Connection onChange(std::function<void()> then) = 0;

protected:
    ~Session() = default;
};

} // namespace qm::api
