#include "standin/routes.h"
#include "standin/views.h"

#include <QRegularExpression>

namespace qm::standin::routes {

namespace {

const QStringList pushEvents{"crawl.finished", "issue.new",    "uptime.down",         "uptime.up",     "lead.new",
                             "content.ready",  "report.ready", "keyword.rank_change", "task.proposed", "social.published"};

Reply me(State &state, Call &c)
{
    const auto *a = state.account(c.who.accountId);
    return Reply::ok(QJsonObject{{"user", views::user(*a)},
                                 {"org", views::orgSummary(state, c.who.orgId, c.who.role)},
                                 {"orgs", views::orgsOf(state, c.who.accountId)},
                                 {"unread", views::unread(state, c.who.orgId)},
                                 {"pending", views::pending(state, c.who.orgId)}});
}

Reply patchMe(State &state, Call &c)
{
    auto *a = state.account(c.who.accountId);
    const auto body = c.body();
    if (body.contains("name")) {
        const QString name = stringIn(body, "name");
        if (name.trimmed().size() < 2)
            return shortName(c.request);
        a->insert("name", name);
    }
    for (const char *key : {"locale", "image"})
        if (body.contains(QLatin1String(key)))
            a->insert(QLatin1String(key), body.value(QLatin1String(key)));
    return Reply::ok(views::user(*a));
}

Reply changePassword(State &state, Call &c)
{
    auto *a = state.account(c.who.accountId);
    const auto body = c.body();
    if (a->value("hasPassword").toBool(true) && a->value("password").toString() != stringIn(body, "current"))
        return Reply::error(400, QStringLiteral("invalid_password"),
                            c.request.text("Mevcut şifre hatalı.", "The current password is wrong."));
    const QString password = stringIn(body, "password");
    if (password.size() < 8)
        return weakPassword(c.request);
    a->insert("password", password);
    a->insert("hasPassword", true);
    return Reply::ok();
}

QJsonArray sessionsOf(State &state, const Principal &who)
{
    QJsonArray out;
    for (const auto &s : state.tokens.sessionsOf(who.accountId))
        out.append(QJsonObject{{"id", s.id},
                               {"deviceName", s.device.value("name").isString() ? s.device.value("name") : QJsonValue(QJsonValue::Null)},
                               {"platform", s.device.value("platform").toString(QStringLiteral("windows"))},
                               {"current", s.id == who.sessionId},
                               {"ip", "127.0.0.1"},
                               {"appVersion", s.device.value("appVersion")},
                               {"createdAt", s.createdAt},
                               {"lastUsedAt", s.lastUsedAt}});
    for (const auto &v : state.account(who.accountId)->value("sessions").toArray()) {
        auto s = v.toObject();
        s.insert("current", false);
        out.append(s);
    }
    return out;
}

Reply revokeSession(State &state, Call &c)
{
    const QString id = c.param("id");
    if (state.tokens.session(id) && state.tokens.session(id)->accountId == c.who.accountId) {
        state.tokens.revoke(id);
        return Reply::ok();
    }
    auto *a = state.account(c.who.accountId);
    QJsonArray kept;
    bool found = false;
    for (const auto &v : a->value("sessions").toArray()) {
        if (v.toObject().value("id").toString() == id)
            found = true;
        else
            kept.append(v);
    }
    if (!found)
        return Reply::notFound(c.request);
    a->insert("sessions", kept);
    return Reply::ok();
}

Reply deletePreview(State &state, Call &c)
{
    const auto *a = state.account(c.who.accountId);
    QJsonArray soleOwner;
    for (const auto &m : a->value("memberships").toArray()) {
        const auto orgId = m.toObject().value("orgId").toString();
        if (m.toObject().value("role").toString() != QLatin1String("owner"))
            continue;
        const auto people = views::members(state, orgId);
        int owners = 0;
        for (const auto &p : people)
            owners += p.toObject().value("role").toString() == QLatin1String("owner");
        if (owners == 1)
            soleOwner.append(QJsonObject{{"id", orgId}, {"name", state.org(orgId)->value("name")}, {"members", people.size()}});
    }
    return Reply::ok(QJsonObject{{"graceDays", 30}, {"soleOwnerOrgs", soleOwner}, {"hasPassword", a->value("hasPassword").toBool(true)}});
}

Reply deleteAccount(State &state, Call &c)
{
    auto *a = state.account(c.who.accountId);
    const auto body = c.body();
    if (a->value("hasPassword").toBool(true)) {
        if (a->value("password").toString() != stringIn(body, "password"))
            return Reply::error(400, QStringLiteral("invalid_password"), c.request.text("Şifre hatalı.", "The password is wrong."));
    } else if (stringIn(body, "code") != emailCode) {
        return invalidCode(c.request);
    }
    a->insert("deletionPending", true);
    a->insert("deleteAt", state.at(30 * 86400));
    const QString deleteAt = a->value("deleteAt").toString();
    state.tokens.revokeAccount(c.who.accountId);
    return Reply::ok(QJsonObject{{"graceDays", 30}, {"deleteAt", deleteAt}});
}

Reply switchOrg(State &state, Call &c)
{
    const QString orgId = c.param("id");
    const QString role = state.roleOf(c.who.accountId, orgId);
    if (role.isEmpty())
        return Reply::error(404, QStringLiteral("org_not_found"), c.request.text("Kuruluş bulunamadı.", "The organisation was not found."));
    if (auto *session = state.tokens.session(c.who.sessionId))
        session->orgId = orgId;
    state.account(c.who.accountId)->insert("lastOrgId", orgId);
    return Reply::ok(
        QJsonObject{{"accessToken", state.tokens.issueAccess(c.who.sessionId, orgId)}, {"org", views::orgSummary(state, orgId, role)}});
}

Reply issueMcpKey(State &state, Call &c)
{
    const auto body = c.body();
    QJsonArray scopes = body.value("scopes").isArray() ? body.value("scopes").toArray() : QJsonArray{"read", "write"};
    if (scopes.contains(QJsonValue("write")) && !c.who.canWrite())
        return Reply::forbidden(c.request);
    QJsonObject key{{"id", state.newId(QStringLiteral("key"))},
                    {"key", randomToken("qmk_")},
                    {"client", body.value("client")},
                    {"device", body.value("device")},
                    {"orgId", c.who.orgId},
                    {"scopes", scopes},
                    {"createdAt", state.now()}};
    state.mcpKeys[c.who.accountId].append(key);
    return Reply::ok(key);
}

Reply revokeMcpKey(State &state, Call &c)
{
    auto &keys = state.mcpKeys[c.who.accountId];
    for (int i = 0; i < keys.size(); ++i)
        if (keys[i].value("id").toString() == c.param("id")) {
            keys.removeAt(i);
            return Reply::ok();
        }
    return Reply::notFound(c.request);
}

} // namespace

void addAccount(Router &router, State &state)
{
    State *s = &state;
    router.add("GET", "me", Access::bearer, [s](Call &c) { return me(*s, c); });
    router.add("PATCH", "me", Access::bearer, [s](Call &c) { return patchMe(*s, c); });
    router.add("POST", "me/verify-email/request", Access::bearer, [](Call &) { return Reply::ok(QJsonObject{{"sent", true}}); });
    router.add("POST", "me/verify-email", Access::bearer, [s](Call &c) {
        if (stringIn(c.body(), "code") != emailCode)
            return invalidCode(c.request);
        auto *a = s->account(c.who.accountId);
        a->insert("emailVerified", true);
        return Reply::ok(QJsonObject{{"emailVerified", true}});
    });
    router.add("POST", "me/email/request", Access::bearer, [s](Call &c) {
        const QString email = stringIn(c.body(), "email").trimmed();
        if (!plausibleEmail(email))
            return invalidEmail(c.request);
        if (s->accountByEmail(email))
            return Reply::error(409, QStringLiteral("email_taken"),
                                c.request.text("Bu e-posta adresi kullanılıyor.", "This e-mail address is in use."));
        s->account(c.who.accountId)->insert("pendingEmail", email);
        return Reply::ok(QJsonObject{{"sent", true}});
    });
    router.add("POST", "me/email/confirm", Access::bearer, [s](Call &c) {
        auto *a = s->account(c.who.accountId);
        const QString email = stringIn(c.body(), "email").trimmed();
        if (stringIn(c.body(), "code") != emailCode || email != a->value("pendingEmail").toString())
            return invalidCode(c.request);
        a->insert("email", email);
        a->insert("emailVerified", true);
        a->remove("pendingEmail");
        return Reply::ok(QJsonObject{{"email", email}, {"emailVerified", true}});
    });
    router.add("POST", "me/password", Access::bearer, [s](Call &c) { return changePassword(*s, c); });
    router.add("GET", "me/push-prefs", Access::bearer, [s](Call &c) {
        const auto prefs = s->account(c.who.accountId)->value("pushPrefs").toObject();
        return Reply::ok(QJsonObject{{"events", QJsonArray::fromStringList(pushEvents)}, {"prefs", prefs}});
    });
    router.add("PUT", "me/push-prefs", Access::bearer, [s](Call &c) {
        static const QRegularExpression hhmm(QStringLiteral("^\\d{2}:\\d{2}$"));
        const auto body = c.body();
        for (const char *key : {"quietFrom", "quietTo"}) {
            const auto v = body.value(QLatin1String(key));
            if (!v.isNull() && !v.isUndefined() && !hhmm.match(v.toString()).hasMatch())
                return Reply::badRequest(c.request, QStringLiteral("invalid_quiet_hours"));
        }
        QJsonObject prefs{{"enabled", body.value("enabled").toBool(true)},
                          {"events", body.value("events").toArray()},
                          {"quietFrom", body.value("quietFrom").isString() ? body.value("quietFrom") : QJsonValue(QJsonValue::Null)},
                          {"quietTo", body.value("quietTo").isString() ? body.value("quietTo") : QJsonValue(QJsonValue::Null)}};
        s->account(c.who.accountId)->insert("pushPrefs", prefs);
        return Reply::ok(QJsonObject{{"prefs", prefs}});
    });
    router.add("GET", "me/devices", Access::bearer,
               [s](Call &c) { return Reply::ok(s->account(c.who.accountId)->value("devices").toArray()); });
    router.add("POST", "me/devices/test", Access::bearer, [s](Call &c) {
        return Reply::ok(QJsonObject{{"sent", s->account(c.who.accountId)->value("devices").toArray().size()}});
    });
    router.add("DELETE", "me/devices/:token", Access::bearer, [s](Call &c) {
        auto *a = s->account(c.who.accountId);
        QJsonArray kept;
        for (const auto &d : a->value("devices").toArray())
            if (d.toObject().value("token").toString() != c.param("token"))
                kept.append(d);
        a->insert("devices", kept);
        return Reply::ok();
    });
    router.add("GET", "me/sessions", Access::bearer, [s](Call &c) { return Reply::ok(sessionsOf(*s, c.who)); });
    router.add("DELETE", "me/sessions/:id", Access::bearer, [s](Call &c) { return revokeSession(*s, c); });
    router.add("GET", "me/delete/preview", Access::bearer, [s](Call &c) { return deletePreview(*s, c); });
    router.add("POST", "me/delete/code", Access::bearer, [](Call &) { return Reply::ok(QJsonObject{{"sent", true}}); });
    router.add("POST", "me/delete", Access::bearer, [s](Call &c) { return deleteAccount(*s, c); });
    router.add("POST", "orgs/:id/switch", Access::bearer, [s](Call &c) { return switchOrg(*s, c); });
    router.add("POST", "desktop/mcp-key", Access::bearer, [s](Call &c) { return issueMcpKey(*s, c); });
    router.add("DELETE", "desktop/mcp-key/:id", Access::bearer, [s](Call &c) { return revokeMcpKey(*s, c); });
}

} // namespace qm::standin::routes
