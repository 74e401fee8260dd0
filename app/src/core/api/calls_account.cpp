/*
 * Turns each account action into one request: a fixed path, a small JSON body where needed, and
 * the matching call on the API facade. Nothing is kept between calls, and failures reach the
 * caller through the returned task. These are plain functions, not coroutines, so their reference
 * parameters are read before they return; with co_await in them, those references could outlive
 * the caller's values.
 */
#include "core/api/calls_account.h"
#include "core/api/client.h"
#include "core/api/path_segment.h"

namespace qm::api {

QCoro::Task<QJsonObject> remoteConfig() { return Api::getJson(QStringLiteral("config")); }

QCoro::Task<QJsonValue> updateProfileName(const QString &name)
{
    // Only the name is in the body; the locale goes to the same path in a request of its own.
    return Api::patch(QStringLiteral("me"), QJsonObject{{QStringLiteral("name"), name}});
}

QCoro::Task<QJsonValue> updateProfileLocale(const QString &code)
{
    return Api::patch(QStringLiteral("me"), QJsonObject{{QStringLiteral("locale"), code}});
}

// The current password is a JSON value rather than a string, so a caller can also pass null.
QCoro::Task<QJsonValue> changePassword(const QJsonValue &current, const QString &password)
{
    return Api::post(QStringLiteral("me/password"),
                     QJsonObject{{QStringLiteral("current"), current}, {QStringLiteral("password"), password}});
}

QCoro::Task<QJsonValue> requestEmailChange(const QString &email)
{
    return Api::post(QStringLiteral("me/email/request"), QJsonObject{{QStringLiteral("email"), email}});
}

QCoro::Task<QJsonValue> confirmEmailChange(const QString &email, const QString &code)
{
    return Api::post(QStringLiteral("me/email/confirm"), QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("code"), code}});
}

QCoro::Task<QJsonValue> requestVerificationCode() { return Api::post(QStringLiteral("me/verify-email/request")); }

QCoro::Task<QJsonValue> verifyEmail(const QString &code)
{
    return Api::post(QStringLiteral("me/verify-email"), QJsonObject{{QStringLiteral("code"), code}});
}

QCoro::Task<QJsonValue> requestDeletionCode() { return Api::post(QStringLiteral("me/delete/code")); }

QCoro::Task<QJsonValue> deleteAccount(bool withPassword, const QString &proof)
{
    QJsonObject body;
    // One proof, filed under the key that tells its kind: true with "abc" sends {"password":
    // "abc"}, false sends {"code": "abc"}.
    body.insert(withPassword ? QStringLiteral("password") : QStringLiteral("code"), proof);
    return Api::post(QStringLiteral("me/delete"), body);
}

QCoro::Task<QJsonValue> putPushPrefs(const QJsonObject &prefs) { return Api::put(QStringLiteral("me/push-prefs"), prefs); }

QCoro::Task<QJsonObject> sendTestPush() { return Api::getJsonPost(QStringLiteral("me/devices/test")); }

// The id is made into a single path segment; the client refuses paths with an empty or dot segment
// before sending.
QCoro::Task<QJsonValue> removeDevice(const QString &deviceId) { return Api::del(QStringLiteral("me/devices/") + pathSegment(deviceId)); }

QCoro::Task<QJsonValue> revokeSession(const QString &sessionId)
{
    return Api::del(QStringLiteral("me/sessions/") + pathSegment(sessionId));
}

// Not exempt from renewal, so a 401 to a sent token leads to a refresh and one retry.
QCoro::Task<QJsonValue> signOutEverywhere() { return Api::post(QStringLiteral("auth/logout-all")); }

QCoro::Task<QJsonValue> forgotPassword(const QString &email)
{
    const QJsonObject body{{QStringLiteral("email"), email}};
    return Api::post(QStringLiteral("auth/forgot"), body);
}

QCoro::Task<QJsonValue> resetPassword(const QString &email, const QString &code, const QString &password)
{
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("code"), code}, {QStringLiteral("password"), password}};
    return Api::post(QStringLiteral("auth/reset"), body);
}

QCoro::Task<QJsonValue> cancelDeletion(const QString &email, const QString &password)
{
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    // On the client's exempt list, like the two calls above: a 401 here comes back as this call's
    // error and neither refreshes nor ends a session.
    return Api::post(QStringLiteral("auth/cancel-deletion"), body);
}

} // namespace qm::api
