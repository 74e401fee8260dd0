#include "standin/routes.h"
#include "standin/views.h"

#include <QRegularExpression>

namespace qm::standin::routes {

bool plausibleEmail(const QString &email)
{
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return re.match(email).hasMatch();
}

QString stringIn(const QJsonObject &body, const char *key)
{
    const auto v = body.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

Reply invalidEmail(const Request &r)
{
    return Reply::error(400, QStringLiteral("invalid_email"), r.text("E-posta adresi geçersiz.", "The e-mail address is not valid."));
}

Reply invalidCode(const Request &r)
{
    return Reply::error(400, QStringLiteral("invalid_code"),
                        r.text("Kod hatalı ya da süresi dolmuş.", "The code is wrong or has expired."));
}

Reply weakPassword(const Request &r)
{
    return Reply::error(400, QStringLiteral("weak_password"),
                        r.text("Şifre en az 8 karakter olmalı.", "The password needs at least 8 characters."));
}

Reply shortName(const Request &r)
{
    return Reply::error(400, QStringLiteral("invalid_name"), r.text("Ad çok kısa.", "The name is too short."));
}

namespace {

Reply invalidCredentials(const Request &r)
{
    return Reply::error(401, QStringLiteral("invalid_credentials"),
                        r.text("E-posta adresi veya şifre hatalı.", "The e-mail address or the password is wrong."));
}

Reply deletionPending(const Request &r)
{
    return Reply::error(403, QStringLiteral("deletion_pending"),
                        r.text("Hesabınızın silinmesi bekliyor.", "Your account is scheduled for deletion."));
}

QJsonObject deviceOf(const QJsonObject &body) { return body.value("device").isObject() ? body.value("device").toObject() : QJsonObject(); }

// The reply of sign-in and registration: a new session in the account's current organisation.
Reply sessionReply(State &state, const QJsonObject &account, const QJsonObject &device)
{
    const QString accountId = account.value("id").toString();
    const QString orgId = state.firstOrgOf(accountId);
    auto &session = state.tokens.open(accountId, orgId, device, state.now());
    return Reply::ok(QJsonObject{{"accessToken", state.tokens.issueAccess(session.id, orgId)},
                                 {"refreshToken", session.refreshToken},
                                 {"user", views::user(account)},
                                 {"org", views::orgSummary(state, orgId, state.roleOf(accountId, orgId))},
                                 {"orgs", views::orgsOf(state, accountId)}});
}

Reply login(State &state, Call &c)
{
    const auto body = c.body();
    const QString email = stringIn(body, "email").trimmed();
    const QString password = stringIn(body, "password");
    if (email.isEmpty() || password.isEmpty())
        return Reply::badRequest(c.request);
    const auto *account = state.accountByEmail(email);
    if (!account || account->value("password").toString() != password)
        return invalidCredentials(c.request);
    if (account->value("deletionPending").toBool())
        return deletionPending(c.request);
    return sessionReply(state, *account, deviceOf(body));
}

Reply registerAccount(State &state, Call &c)
{
    const auto body = c.body();
    const QString name = stringIn(body, "name");
    const QString email = stringIn(body, "email").trimmed();
    const QString password = stringIn(body, "password");
    const QString company = stringIn(body, "company").trimmed();
    if (name.trimmed().size() < 2)
        return shortName(c.request);
    if (!plausibleEmail(email))
        return invalidEmail(c.request);
    if (password.size() < 8)
        return weakPassword(c.request);
    if (state.accountByEmail(email))
        return Reply::error(409, QStringLiteral("email_taken"),
                            c.request.text("Bu e-posta adresiyle bir hesap var.", "An account with this e-mail address exists."));

    const QString orgId = state.newId(QStringLiteral("org"));
    state.orgs.append(QJsonObject{{"id", orgId},
                                  {"name", company.isEmpty() ? name.trimmed() + QStringLiteral(" Workspace") : company},
                                  {"plan", "trial"},
                                  {"billing",
                                   QJsonObject{{"plan", "trial"},
                                               {"period", "trial"},
                                               {"expiresAt", state.at(14 * 86400)},
                                               {"expired", false},
                                               {"rows", QJsonArray{}},
                                               {"features", QJsonObject{{"orgs", 1}}}}}});
    QJsonObject account{{"id", state.newId(QStringLiteral("usr"))},
                        {"email", email},
                        {"password", password},
                        {"name", name},
                        {"image", QJsonValue::Null},
                        {"emailVerified", false},
                        {"hasPassword", true},
                        {"createdAt", state.now()},
                        {"memberships", QJsonArray{QJsonObject{{"orgId", orgId}, {"role", "owner"}, {"joinedAt", state.now()}}}}};
    state.accounts.append(account);
    return sessionReply(state, account, deviceOf(body));
}

Reply refresh(State &state, Call &c)
{
    auto *session = state.tokens.byRefresh(stringIn(c.body(), "refreshToken"));
    if (!session)
        return Reply::unauthorized(c.request);
    const auto *account = state.account(session->accountId);
    if (!account)
        return Reply::unauthorized(c.request);
    if (account->value("deletionPending").toBool())
        return deletionPending(c.request);
    if (state.roleOf(session->accountId, session->orgId).isEmpty())
        session->orgId = state.firstOrgOf(session->accountId);
    session->lastUsedAt = state.now();
    if (const auto version = stringIn(c.body(), "appVersion"); !version.isEmpty())
        session->device.insert("appVersion", version);
    const QString refreshToken = state.tokens.rotateRefresh(*session);
    return Reply::ok(QJsonObject{{"accessToken", state.tokens.issueAccess(session->id, session->orgId)},
                                 {"refreshToken", refreshToken},
                                 {"org", views::orgSummary(state, session->orgId, state.roleOf(session->accountId, session->orgId))},
                                 {"user", views::user(*account)}});
}

Reply resetPassword(State &state, Call &c)
{
    const auto body = c.body();
    auto *account = state.accountByEmail(stringIn(body, "email").trimmed());
    if (!account || stringIn(body, "code") != emailCode)
        return invalidCode(c.request);
    const QString password = stringIn(body, "password");
    if (password.size() < 8)
        return weakPassword(c.request);
    account->insert("password", password);
    account->insert("hasPassword", true);
    state.tokens.revokeAccount(account->value("id").toString());
    return Reply::ok();
}

Reply cancelDeletion(State &state, Call &c)
{
    const auto body = c.body();
    auto *account = state.accountByEmail(stringIn(body, "email").trimmed());
    if (!account || account->value("password").toString() != stringIn(body, "password"))
        return invalidCredentials(c.request);
    if (!account->value("deletionPending").toBool())
        return Reply::error(409, QStringLiteral("not_pending"),
                            c.request.text("Bekleyen bir silme talebi yok.", "No deletion is pending."));
    account->insert("deletionPending", false);
    account->remove("deleteAt");
    return Reply::ok();
}

} // namespace

void addAuth(Router &router, State &state)
{
    State *s = &state;
    router.add("POST", "auth/login", Access::open, [s](Call &c) { return login(*s, c); });
    router.add("POST", "auth/register", Access::open, [s](Call &c) { return registerAccount(*s, c); });
    router.add("POST", "auth/refresh", Access::open, [s](Call &c) { return refresh(*s, c); });
    router.add("POST", "auth/logout", Access::bearer, [s](Call &c) {
        s->tokens.revoke(c.who.sessionId);
        return Reply::ok();
    });
    router.add("POST", "auth/logout-all", Access::bearer, [s](Call &c) {
        return Reply::ok(QJsonObject{{"revoked", s->tokens.revokeAccount(c.who.accountId)}});
    });
    router.add("POST", "auth/forgot", Access::open, [](Call &c) {
        if (!plausibleEmail(stringIn(c.body(), "email").trimmed()))
            return invalidEmail(c.request);
        return Reply::ok(QJsonObject{{"sent", true}});
    });
    router.add("POST", "auth/reset", Access::open, [s](Call &c) { return resetPassword(*s, c); });
    router.add("POST", "auth/cancel-deletion", Access::open, [s](Call &c) { return cancelDeletion(*s, c); });
    for (const char *provider : {"auth/google", "auth/apple"})
        router.add("POST", QString::fromLatin1(provider), Access::open, [](Call &c) {
            return Reply::error(400, QStringLiteral("provider_unavailable"),
                                c.request.text("Bu giriş yöntemi kullanılamıyor.", "This sign-in method is not available."));
        });
    router.add("GET", "config", Access::open, [s](Call &) { return Reply::ok(s->config); });
}

} // namespace qm::standin::routes
