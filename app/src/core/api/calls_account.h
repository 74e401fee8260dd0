#pragma once
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The changes screens send to the signed-in account and the requests of the signed-out
// pages. Secrets (passwords, codes) live only in the request they are sent in.
namespace qm::api {

// GET "config": the service's remote configuration, asked for before any sign-in.
QCoro::Task<QJsonObject> remoteConfig();

// PATCH "me" {"name"}.
QCoro::Task<QJsonValue> updateProfileName(const QString &name);
// PATCH "me" {"locale"}.
QCoro::Task<QJsonValue> updateProfileLocale(const QString &code);
// POST "me/password" {"current" (null for a first password), "password"}.
QCoro::Task<QJsonValue> changePassword(const QJsonValue &current, const QString &password);
// POST "me/email/request" {"email"}; POST "me/email/confirm" {"email", "code"}.
QCoro::Task<QJsonValue> requestEmailChange(const QString &email);
QCoro::Task<QJsonValue> confirmEmailChange(const QString &email, const QString &code);
// POST "me/verify-email/request"; POST "me/verify-email" {"code"}.
QCoro::Task<QJsonValue> requestVerificationCode();
QCoro::Task<QJsonValue> verifyEmail(const QString &code);
// POST "me/delete/code"; POST "me/delete" with {"password"} or {"code"}.
QCoro::Task<QJsonValue> requestDeletionCode();
QCoro::Task<QJsonValue> deleteAccount(bool withPassword, const QString &proof);
// PUT "me/push-prefs" with the whole preferences map.
QCoro::Task<QJsonValue> putPushPrefs(const QJsonObject &prefs);
// POST "me/devices/test": the reply's {"sent"}.
QCoro::Task<QJsonObject> sendTestPush();
// DELETE "me/devices/{id}".
QCoro::Task<QJsonValue> removeDevice(const QString &deviceId);
// DELETE "me/sessions/{id}"; POST "auth/logout-all".
QCoro::Task<QJsonValue> revokeSession(const QString &sessionId);
QCoro::Task<QJsonValue> signOutEverywhere();
// POST "auth/forgot" {"email"}; POST "auth/reset" {"email", "code", "password"}.
QCoro::Task<QJsonValue> forgotPassword(const QString &email);
QCoro::Task<QJsonValue> resetPassword(const QString &email, const QString &code, const QString &password);
// POST "auth/cancel-deletion" {"email", "password"}.
QCoro::Task<QJsonValue> cancelDeletion(const QString &email, const QString &password);

} // namespace qm::api
