/*
 * Answers the requests about one organisation: notifications, tasks, social posts, leads, reports,
 * members and billing. addOrg() binds each handler to the shared State, and the handlers find
 * their records by the organisation in the caller's token, not by anything in the path or body.
 * Reading handlers work on copies and build the reply from them, while the others change the
 * stored records and answer with the result. The router's access level has been checked before a
 * handler runs, so roles are not checked again here.
 */
#include "standin/routes.h"
#include "standin/views.h"

#include <QDateTime>

#include <algorithm>

namespace qm::standin::routes {

namespace {

// Sorts a post's status into the tab that shows it. Other statuses, such as "cancelled", give an
// empty name, which equals no requested tab because tasks() replaces an empty one with "pending".
QString socialTab(const QString &status)
{
    if (status == QLatin1String("review"))
        return QStringLiteral("pending");
    if (status == QLatin1String("published"))
        return QStringLiteral("done");
    if (status == QLatin1String("approved") || status == QLatin1String("scheduled") || status == QLatin1String("failed"))
        return QStringLiteral("planned");
    return {};
}

QJsonArray arrayOf(const Records &records)
{
    QJsonArray out;
    for (const auto &r : records)
        out.append(r);
    return out;
}

Reply notifications(State &state, Call &c)
{
    Records items = state.notifications.value(c.who.orgId);
    // Newest first. The times are compared as text, which follows time only while they share one
    // format and zone. The stable sort keeps records with equal times in their stored order, so
    // the reply does not vary between calls.
    std::stable_sort(items.begin(), items.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value("createdAt").toString() > b.value("createdAt").toString();
    });
    bool numeric = false;
    int limit = c.request.query.queryItemValue("limit").toInt(&numeric);
    // A limit of 500 becomes 100 and 0 becomes 1; a missing or non-numeric one gives 50. "total"
    // still counts the whole list, not the part returned.
    limit = numeric ? std::clamp(limit, 1, 100) : 50;
    return Reply::ok(
        QJsonObject{{"items", arrayOf(items.mid(0, limit))}, {"unread", views::unread(state, c.who.orgId)}, {"total", items.size()}});
}

Reply readOne(State &state, Call &c)
{
    auto *n = State::find(state.notifications[c.who.orgId], c.param("id"));
    if (!n)
        return Reply::notFound(c.request);
    // Only the first reading sets the time. Reading again returns the stored one, so repeating the
    // request changes nothing.
    if (n->value("readAt").isNull() || n->value("readAt").isUndefined())
        n->insert("readAt", state.now());
    return Reply::ok(QJsonObject{{"id", c.param("id")}, {"readAt", n->value("readAt")}});
}

Reply readAll(State &state, Call &c)
{
    int updated = 0;
    // Iterates by reference so that the stored records change, not copies. Those already read keep
    // their time and are not counted, so a second call reports 0.
    for (auto &n : state.notifications[c.who.orgId])
        if (n.value("readAt").isNull() || n.value("readAt").isUndefined()) {
            n.insert("readAt", state.now());
            ++updated;
        }
    return Reply::ok(QJsonObject{{"updated", updated}});
}

Reply tasks(State &state, Call &c)
{
    // One tab name filters three lists, and each kind of record has its own mapping from status to
    // tab.
    QString tab = c.request.query.queryItemValue("status");
    if (tab.isEmpty())
        tab = QStringLiteral("pending");
    QJsonArray taskList, content, social;
    for (const auto &t : state.tasks.value(c.who.orgId))
        if (views::taskTab(t.value("status").toString()) == tab)
            taskList.append(t);
    for (const auto &item : views::contentOf(state, c.who.orgId))
        if (views::contentTab(item.value("status").toString()) == tab)
            content.append(item);
    for (const auto &p : state.social.value(c.who.orgId))
        if (socialTab(p.value("status").toString()) == tab)
            social.append(p);
    return Reply::ok(QJsonObject{{"tasks", taskList}, {"content", content}, {"social", social}});
}

// Applies one decision to one task; "" when it worked, else the error code.
QString decide(State &state, QJsonObject &task, const QString &action, int days)
{
    const QString status = task.value("status").toString();
    if (action == QLatin1String("approve") || action == QLatin1String("reject")) {
        // Only a pending task can be approved or rejected, so a decision cannot be overturned by a
        // later one.
        if (views::taskTab(status) != QLatin1String("pending"))
            return QStringLiteral("invalid_state");
        task.insert("status", action == QLatin1String("approve") ? "approved" : "rejected");
        task.insert("decidedAt", state.now());
        return {};
    }
    if (action == QLatin1String("defer")) {
        // Deferring is looser than deciding: it is refused only for tasks in the "done" tab, and
        // it moves the due time without touching the status.
        if (views::taskTab(status) == QLatin1String("done"))
            return QStringLiteral("invalid_state");
        // The new time counts from the old due time, not from now: due on the 1st and deferred by
        // 7 days gives the 8th, even if today is the 5th. Without a readable due time, counting
        // starts from the current time.
        auto due = QDateTime::fromString(task.value("dueAt").toString(), Qt::ISODate);
        if (!due.isValid())
            due = state.nowTime();
        task.insert("dueAt", due.addDays(days).toUTC().toString(Qt::ISODate));
        return {};
    }
    // The route takes whatever word stands in the place of :action, so unknown actions end here
    // and errorFor() turns them into a 404.
    return QStringLiteral("not_found");
}

// An unknown action is a 404; other codes mean that the record exists but its state forbids the
// step, which is a 409.
Reply errorFor(const Request &r, const QString &code)
{
    if (code == QLatin1String("not_found"))
        return Reply::notFound(r);
    return Reply::error(409, code, r.text("Bu işlem şu anki durumda yapılamaz.", "This cannot be done in the current state."));
}

Reply taskAction(State &state, Call &c)
{
    auto *task = State::find(state.tasks[c.who.orgId], c.param("id"));
    if (!task)
        return Reply::notFound(c.request);
    // Seven days unless the body gives a whole number. Approve and reject ignore the value.
    const int days = c.body().value("days").toInt(7);
    if (const auto err = decide(state, *task, c.param("action"), days); !err.isEmpty())
        return errorFor(c.request, err);
    return Reply::ok(*task);
}

Reply bulk(State &state, Call &c)
{
    const auto body = c.body();
    const QString action = stringIn(body, "action");
    // "defer" is not offered in bulk, which is why the 0 days passed to decide() below are never
    // used.
    if (action != QLatin1String("approve") && action != QLatin1String("reject"))
        return Reply::badRequest(c.request);
    int updated = 0;
    // Each success adds 1, since an empty error code counts as true. Unknown ids and tasks in the
    // wrong state are passed over without an error: three ids of which one is unknown and one
    // already decided give "updated" 1.
    for (const auto &id : body.value("ids").toArray())
        if (auto *task = State::find(state.tasks[c.who.orgId], id.toString()))
            updated += decide(state, *task, action, 0).isEmpty();
    return Reply::ok(QJsonObject{{"updated", updated}});
}

Reply socialAction(State &state, Call &c)
{
    auto *post = State::find(state.social[c.who.orgId], c.param("id"));
    if (!post)
        return Reply::notFound(c.request);
    const QString action = c.param("action");
    // Approval leads to "scheduled" when the post has a time as text, and to "approved" when that
    // is missing or null.
    if (action == QLatin1String("approve"))
        post->insert("status", post->value("scheduledAt").isString() ? "scheduled" : "approved");
    else if (action == QLatin1String("cancel"))
        post->insert("status", "cancelled");
    else
        return Reply::notFound(c.request);
    return Reply::ok(*post);
}

Reply leads(State &state, Call &c)
{
    const QString status = c.request.query.queryItemValue("status");
    QJsonArray out;
    for (const auto &l : state.leads.value(c.who.orgId))
        if (status.isEmpty() || status == QLatin1String("all") || l.value("status").toString() == status)
            out.append(l);
    return Reply::ok(out);
}

Reply patchLead(State &state, Call &c)
{
    static const QStringList statuses{"new", "contacted", "won", "lost", "ignored"};
    auto *lead = State::find(state.leads[c.who.orgId], c.param("id"));
    if (!lead)
        return Reply::notFound(c.request);
    const auto body = c.body();
    // The status is checked before anything is written, so a refused request leaves the lead as it
    // was, notes included.
    if (body.contains("status")) {
        if (!statuses.contains(stringIn(body, "status")))
            return Reply::badRequest(c.request, QStringLiteral("invalid_status"));
        lead->insert("status", body.value("status"));
    }
    if (body.contains("notes"))
        lead->insert("notes", body.value("notes"));
    lead->insert("updatedAt", state.now());
    return Reply::ok(*lead);
}

Reply billing(State &state, Call &c)
{
    const auto *o = state.org(c.who.orgId);
    auto doc = o->value("billing").toObject();
    QJsonArray rows;
    for (const auto &r : doc.value("rows").toArray()) {
        auto row = r.toObject();
        // The usage of the "sites" row is counted from the current sites on each request, so it
        // follows additions and removals. The stored billing record is not changed, because doc
        // and its rows are copies.
        if (row.value("kind").toString() == QLatin1String("sites"))
            row.insert("used", state.sites.value(c.who.orgId).size());
        rows.append(row);
    }
    doc.insert("rows", rows);
    if (!doc.contains("plan"))
        doc.insert("plan", o->value("plan"));
    return Reply::ok(doc);
}

} // namespace

void addOrg(Router &router, State &state)
{
    // The handlers keep this pointer, so the State must outlive the router's use of them.
    State *s = &state;
    router.add("GET", "overview", Access::bearer, [s](Call &c) { return Reply::ok(views::overview(*s, c.who.orgId)); });
    router.add("GET", "notifications", Access::bearer, [s](Call &c) { return notifications(*s, c); });
    router.add("POST", "notifications/read", Access::bearer, [s](Call &c) { return readAll(*s, c); });
    router.add("POST", "notifications/:id/read", Access::bearer, [s](Call &c) { return readOne(*s, c); });
    router.add("GET", "tasks", Access::bearer, [s](Call &c) { return tasks(*s, c); });
    // Has two segments and so cannot be taken for the three-segment pattern below, whichever is
    // added first.
    router.add("POST", "tasks/bulk", Access::writer, [s](Call &c) { return bulk(*s, c); });
    router.add("POST", "tasks/:id/:action", Access::writer, [s](Call &c) { return taskAction(*s, c); });
    router.add("GET", "social/posts", Access::bearer, [s](Call &c) { return Reply::ok(arrayOf(s->social.value(c.who.orgId))); });
    router.add("POST", "social/posts/:id/:action", Access::writer, [s](Call &c) { return socialAction(*s, c); });
    router.add("GET", "leads", Access::bearer, [s](Call &c) { return leads(*s, c); });
    router.add("PATCH", "leads/:id", Access::writer, [s](Call &c) { return patchLead(*s, c); });
    router.add("GET", "reports", Access::bearer, [s](Call &c) { return Reply::ok(arrayOf(s->reports.value(c.who.orgId))); });
    router.add("GET", "members", Access::bearer, [s](Call &c) { return Reply::ok(views::members(*s, c.who.orgId)); });
    router.add("GET", "billing", Access::bearer, [s](Call &c) { return billing(*s, c); });
}

} // namespace qm::standin::routes
