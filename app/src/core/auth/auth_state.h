#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace qm {

enum class AuthStatus { loading, signedOut, locked, signedIn };

// The fields a copy replaces; a field left out (or none) keeps its value.
struct AuthStateChanges {
    std::optional<AuthStatus> status = {};
    std::optional<QString> token = {};
    std::optional<QString> refreshToken = {};
    std::optional<QJsonObject> user = {};
    std::optional<QJsonObject> org = {};
    std::optional<QList<QJsonObject>> orgs = {};
};

// One session as the store holds it. Immutable: changes make a copy.
class AuthState {
public:
    AuthStatus status = AuthStatus::loading;
    std::optional<QString> token = {};
    std::optional<QString> refreshToken = {};
    std::optional<QJsonObject> user = {};
    std::optional<QJsonObject> org = {};
    QList<QJsonObject> orgs;

    static AuthState initial();
    static AuthState cleared();

    AuthState copyWith(const AuthStateChanges &changes) const;

    // The stored form: "token", "refreshToken", "user", "org", "orgs" (nulls for absent
    // values); the status is never stored.
    QJsonObject toJson() const;
    // The same, as text with the keys in that order.
    QByteArray toJsonText() const;

    // The current organisation's role may change data.
    bool canWrite() const;
    // The user's "id"; "" without a user or id.
    QString userId() const;
};

} // namespace qm
