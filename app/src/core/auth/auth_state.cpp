/*
 * Makes session states and writes them out as JSON. Changes give back a new value, so a holder
 * swaps whole states instead of editing one. Both JSON forms carry the same five fields and share
 * the helpers that turn an absent value into null.
 */
#include "core/auth/auth_state.h"
#include "core/api/models.h"
#include <QJsonArray>
#include <QJsonDocument>

namespace qm {

namespace {
QJsonValue orNull(const std::optional<QString> &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }
QJsonValue orNull(const std::optional<QJsonObject> &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }

QJsonArray listOf(const QList<QJsonObject> &maps)
{
    QJsonArray out;
    for (const auto &m : maps)
        out.append(m);
    return out;
}

QByteArray encoded(const QJsonValue &value)
{
    // Wrapped, so that scalars and null encode too.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Drops the wrapping brackets: the token abc encodes as ["abc"], 7 characters, and the middle
    // 5 are "abc" with its quotes.
    return text.mid(1, text.size() - 2);
}

} // namespace

AuthState AuthState::initial() { return AuthState{}; }

AuthState AuthState::cleared()
{
    AuthState s;
    // A default state reads as loading, so the status has to be set here.
    s.status = AuthStatus::signedOut;
    return s;
}

AuthState AuthState::copyWith(const AuthStateChanges &c) const
{
    AuthState s = *this;
    // An empty optional means "keep", so a copy cannot remove a token or user; cleared() starts
    // blank for that. The list of organisations can be emptied by passing an empty list.
    if (c.status)
        s.status = *c.status;
    if (c.token)
        s.token = c.token;
    if (c.refreshToken)
        s.refreshToken = c.refreshToken;
    if (c.user)
        s.user = c.user;
    if (c.org)
        s.org = c.org;
    if (c.orgs)
        s.orgs = *c.orgs;
    return s;
}

QJsonObject AuthState::toJson() const
{
    return QJsonObject{
        {QStringLiteral("token"), orNull(token)}, {QStringLiteral("refreshToken"), orNull(refreshToken)},
        {QStringLiteral("user"), orNull(user)},   {QStringLiteral("org"), orNull(org)},
        {QStringLiteral("orgs"), listOf(orgs)},
    };
}

QByteArray AuthState::toJsonText() const
{
    // QJsonObject sorts its keys; the stored text keeps the documented order.
    QByteArray out = "{";
    out += "\"token\":" + encoded(orNull(token));
    out += ",\"refreshToken\":" + encoded(orNull(refreshToken));
    // Only the outer keys keep this order; those inside the object still come out sorted.
    out += ",\"user\":" + encoded(orNull(user));
    out += ",\"org\":" + encoded(orNull(org));
    out += ",\"orgs\":" + encoded(listOf(orgs));
    out += "}";
    return out;
}

bool AuthState::canWrite() const { return org && models::canWriteRole(OrgSummary(*org).role()); }

QString AuthState::userId() const { return user ? user->value(QStringLiteral("id")).toString() : QString(); }

} // namespace qm
