#include "standin/routes.h"
#include "standin/views.h"

namespace qm::standin::routes {

namespace {

QByteArray line(const QJsonObject &event) { return QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n'; }

Reply config(State &state, Call &c)
{
    const auto q = c.request.query;
    if (q.hasQueryItem("expand")) {
        const QString name = q.queryItemValue("expand", QUrl::FullyDecoded);
        const QString site = q.queryItemValue("site", QUrl::FullyDecoded);
        const QString language = q.queryItemValue("language", QUrl::FullyDecoded);
        const auto templates = state.assistant.value("expansions").toObject();
        QString text = templates.value(name).toString();
        if (text.isEmpty())
            return Reply::ok(QJsonObject{{"text", QString()}});
        text.replace(QLatin1String("{site}"), site.isEmpty() ? QStringLiteral("all sites of the organisation") : site);
        text.replace(QLatin1String("{language}"), language == QLatin1String("tr") ? QStringLiteral("Turkish") : QStringLiteral("English"));
        return Reply::ok(QJsonObject{{"text", text}});
    }
    QJsonArray sites;
    for (const auto &s : state.sites.value(c.who.orgId))
        sites.append(QJsonObject{{"id", s.value("id")}, {"domain", s.value("domain")}});
    return Reply::ok(QJsonObject{{"models", state.assistant.value("models").toArray()},
                                 {"readOnly", !c.who.canWrite()},
                                 {"sites", sites},
                                 {"commands", state.assistant.value("commands").toArray()}});
}

QString answerText(State &state, const Call &c, const QString &question, const QString &command)
{
    const auto o = views::overview(state, c.who.orgId);
    const auto top = o.value("topIssues").toArray();
    const QString topIssue = top.isEmpty() ? QStringLiteral("—") : top.first().toObject().value("title").toString();
    const QString health = o.value("avgHealth").isDouble() ? QString::number(o.value("avgHealth").toDouble()) : "—";
    const bool tr = c.body().value("locale").toString() == QLatin1String("tr");
    const QString subject = command.isEmpty() ? question.left(120) : command;
    if (tr)
        return QStringLiteral("## Özet\n\n**%1** için baktım.\n\n- Site sayısı: **%2**\n- Ortalama sağlık: **%3**\n"
                              "- En sık sorun: %4\n\nÖnce kritik sorunları düzeltmenizi öneririm.")
            .arg(subject)
            .arg(o.value("sites").toInt())
            .arg(health, topIssue);
    return QStringLiteral("## Summary\n\nI looked into **%1**.\n\n- Sites: **%2**\n- Average health: **%3**\n"
                          "- Most frequent issue: %4\n\nI suggest fixing the critical issues first.")
        .arg(subject)
        .arg(o.value("sites").toInt())
        .arg(health, topIssue);
}

Reply chat(State &state, Call &c, int stepDelayMs)
{
    const auto *org = state.org(c.who.orgId);
    if (org && org->value("assistant").isBool() && !org->value("assistant").toBool())
        return Reply::error(402, QStringLiteral("plan_required"),
                            c.request.text("Planınız asistanı içermiyor.", "Your plan does not include the assistant."));
    const auto body = c.body();
    const auto messages = body.value("messages").toArray();
    const QString command = body.value("command").toObject().value("name").toString();
    if (messages.isEmpty() && command.isEmpty())
        return Reply::badRequest(c.request);
    QString question;
    for (const auto &m : messages)
        if (m.toObject().value("role").toString() == QLatin1String("user"))
            question = m.toObject().value("content").toString();

    QString model = body.value("model").toString();
    if (model.isEmpty())
        for (const auto &m : state.assistant.value("models").toArray())
            if (m.toObject().value("isDefault").toBool())
                model = m.toObject().value("id").toString();

    Reply reply;
    reply.streamed = true;
    reply.contentType = "application/x-ndjson";
    const QList<QJsonArray> steps{{"list_sites"}, {"get_site_overview", "get_issues"}, {"get_keywords"}};
    int turn = 0;
    for (const auto &tools : steps)
        reply.chunks.append({stepDelayMs, line({{"type", "step"}, {"turn", ++turn}, {"tools", tools}})});
    reply.chunks.append({stepDelayMs,
                         line({{"type", "done"},
                               {"text", answerText(state, c, question, command)},
                               {"model", model},
                               {"turns", turn + 1},
                               {"stopReason", "end"}})});
    return reply;
}

} // namespace

void addAssistant(Router &router, State &state, const int &stepDelayMs)
{
    State *s = &state;
    const int *delay = &stepDelayMs;
    router.add("GET", "assistant", Access::bearer, [s](Call &c) { return config(*s, c); });
    router.add("POST", "assistant", Access::bearer, [s, delay](Call &c) { return chat(*s, c, *delay); });
}

} // namespace qm::standin::routes
