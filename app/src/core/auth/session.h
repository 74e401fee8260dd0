#pragma once
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>

// Who is signed in, and in which organisation. Failures of the service reach the caller
// as ApiError unchanged; nothing is stored when a request fails.
namespace qm::session {

// {"platform": "windows", "name": computer name or null, "appVersion": …}
QCoro::Task<QJsonObject> deviceInfo();
// The computer's name as the local AI tools are told it, "desktop" when unknown.
QCoro::Task<QString> deviceName();

// Each gives the user map of the new session.
QCoro::Task<QJsonObject> signIn(QString email, QString password);
QCoro::Task<QJsonObject> signUp(std::optional<QString> company, QString email, QString name, QString password);
QCoro::Task<QJsonObject> signInWithAppleToken(QString identityToken, std::optional<QString> fullName);

// Never fails: the local session is cleared in every case.
QCoro::Task<> signOut(bool serverSide = true);

// Gives the new current organisation map.
QCoro::Task<QJsonObject> switchOrg(QString orgId);

// The GET "me" reply, or none when it failed (nothing changes then).
QCoro::Task<std::optional<QJsonObject>> refreshMe();

// Restores the stored session at start-up; passes no failure on.
QCoro::Task<> bootstrapSession();

QCoro::Task<bool> unlockWithBiometric();

} // namespace qm::session
