/*
 * Builds JSON views of the records held in State: field-by-field projections of one account,
 * organisation or site, and counts gathered over an organisation's sites, tasks, content, social
 * posts, notifications and leads. Nothing is cached here, so a call counts the records as they
 * stand. The functions are layered: overview embeds the result of pending, which flattens site
 * content through contentOf and groups task statuses through taskTab, while orgsOf relies on
 * orgSummary to tell it which memberships to skip. Absent data mostly turns into zeros, empty
 * arrays or JSON null instead of an error.
 */
#include "standin/views.h"

#include <QMap>

#include <cmath>

namespace qm::standin::views {

QJsonObject user(const QJsonObject &a)
{
    // Only the fields listed here leave the account record. Defaults differ: without a stored
    // value emailVerified reads as false but hasPassword as true. A missing id, email, name or
    // createdAt is undefined, and QJsonObject then leaves the key out.
    return {{"id", a.value("id")},
            {"email", a.value("email")},
            {"name", a.value("name")},
            {"image", a.value("image").isString() ? a.value("image") : QJsonValue(QJsonValue::Null)},
            {"emailVerified", a.value("emailVerified").toBool()},
            {"hasPassword", a.value("hasPassword").toBool(true)},
            {"locale", a.value("locale").toString(QStringLiteral("tr"))},
            {"createdAt", a.value("createdAt")}};
}

// The role is passed in because it belongs to the membership, not to the organisation. An unknown
// id gives an empty object, which orgsOf takes as the sign to skip that membership.
QJsonObject orgSummary(State &state, const QString &orgId, const QString &role)
{
    const auto *o = state.org(orgId);
    if (!o)
        return {};
    return {{"id", orgId}, {"name", o->value("name")}, {"plan", o->value("plan")}, {"role", role}};
}

QJsonArray orgsOf(State &state, const QString &accountId)
{
    QJsonArray out;
    const auto *a = state.account(accountId);
    if (!a)
        return out;
    for (const auto &m : a->value("memberships").toArray()) {
        const auto membership = m.toObject();
        const auto summary = orgSummary(state, membership.value("orgId").toString(), membership.value("role").toString());
        if (!summary.isEmpty())
            out.append(summary);
    }
    return out;
}

// Null and false mean different things here: healthScore, lastCrawlAt and uptime become null when
// there is nothing to show, while the integration flags fall back to false. The repo integration
// is stored as a string, and only whether it is non-empty is passed on.
QJsonObject siteListItem(const QJsonObject &s)
{
    const auto integrations = s.value("integrations").toObject();
    const auto uptime = s.value("uptime").toObject();
    const auto lastCrawl = s.value("lastCrawl").toObject();
    QJsonObject item{{"id", s.value("id")},
                     {"name", s.value("name")},
                     {"domain", s.value("domain")},
                     {"healthScore", s.value("healthScore").isDouble() ? s.value("healthScore") : QJsonValue(QJsonValue::Null)},
                     {"lastCrawlAt", lastCrawl.isEmpty() ? QJsonValue(QJsonValue::Null) : lastCrawl.value("finishedAt")},
                     {"uptime", uptime.isEmpty() ? QJsonValue(QJsonValue::Null) : uptime.value("status")},
                     {"gsc", integrations.value("gsc").toBool()},
                     {"ga4", integrations.value("ga4").toBool()},
                     {"gbp", integrations.value("gbp").toBool()},
                     {"repo", !integrations.value("repo").toString().isEmpty()},
                     {"issueTotals", s.value("issueTotals").toObject()},
                     {"createdAt", s.value("createdAt")}};
    // The key is present only while a crawl runs; otherwise it is absent, not false.
    if (s.value("runningCrawl").isObject())
        item.insert("crawling", true);
    return item;
}

Records contentOf(State &state, const QString &orgId)
{
    Records out;
    for (const auto &s : state.sites.value(orgId)) {
        const auto siteId = s.value("id").toString();
        for (const auto &v : state.pages.value(siteId).value("content").toArray()) {
            // A copy, so the two added keys do not reach the stored record. They would overwrite
            // keys of the same name in the item.
            auto item = v.toObject();
            item.insert("siteId", siteId);
            item.insert("site", s.value("name"));
            out.append(item);
        }
    }
    return out;
}

QString taskTab(const QString &status)
{
    if (status == QLatin1String("proposed") || status == QLatin1String("awaiting_approval"))
        return QStringLiteral("pending");
    if (status == QLatin1String("done") || status == QLatin1String("rejected"))
        return QStringLiteral("done");
    // Any other status, even an empty or unknown one, counts as planned, so every task lands in
    // some tab.
    return QStringLiteral("planned");
}

QString contentTab(const QString &status)
{
    if (status == QLatin1String("review"))
        return QStringLiteral("pending");
    if (status == QLatin1String("published"))
        return QStringLiteral("done");
    if (status == QLatin1String("approved") || status == QLatin1String("scheduled"))
        return QStringLiteral("planned");
    // Unlike taskTab, a status not named above gives an empty string and so belongs to no tab.
    return {};
}

// Each comparison adds 0 or 1. Tasks go through taskTab, so both of its pending statuses count,
// while content and social posts count only in "review". With tasks "proposed" and "done" and one
// content item in "review", workspace is 1, content 1 and total 2.
QJsonObject pending(State &state, const QString &orgId)
{
    int workspace = 0, content = 0, social = 0;
    for (const auto &t : state.tasks.value(orgId))
        workspace += taskTab(t.value("status").toString()) == QLatin1String("pending");
    for (const auto &c : contentOf(state, orgId))
        content += c.value("status").toString() == QLatin1String("review");
    for (const auto &p : state.social.value(orgId))
        social += p.value("status").toString() == QLatin1String("review");
    return {{"total", workspace + content + social}, {"workspace", workspace}, {"content", content}, {"social", social}};
}

int unread(State &state, const QString &orgId)
{
    int n = 0;
    // Missing and null readAt both mean unread; any other value counts as read.
    for (const auto &item : state.notifications.value(orgId))
        n += item.value("readAt").isNull() || item.value("readAt").isUndefined();
    return n;
}

QJsonObject overview(State &state, const QString &orgId)
{
    const auto siteList = state.sites.value(orgId);
    double scoreSum = 0;
    int scored = 0, affected = 0, monitors = 0, down = 0;
    QMap<QString, int> totals;
    struct Top {
        QString title, severity;
        int count = 0, sites = 0;
    };
    QMap<QString, Top> top;
    for (const auto &s : siteList) {
        // Sites without a numeric score stay out of both the sum and the divisor, so they do not
        // pull the average down.
        if (s.value("healthScore").isDouble()) {
            scoreSum += s.value("healthScore").toDouble();
            ++scored;
        }
        affected += s.value("affectedPages").toInt();
        const auto t = s.value("issueTotals").toObject();
        for (auto it = t.begin(); it != t.end(); ++it)
            totals[it.key()] += it.value().toInt();
        if (s.value("uptime").isObject()) {
            ++monitors;
            down += s.value("uptime").toObject().value("status").toString() == QLatin1String("down");
        }
        for (const auto &g : s.value("issues").toArray()) {
            const auto group = g.toObject();
            // Groups with no occurrences must not create an entry or raise its site count.
            if (group.value("count").toInt() <= 0)
                continue;
            // Groups are merged across sites by code. Title and severity come from the last site
            // seen; sites goes up once per group, so it equals the number of sites as long as a
            // code occurs once per site.
            auto &entry = top[group.value("code").toString()];
            entry.title = group.value("title").toString();
            entry.severity = group.value("severity").toString();
            entry.count += group.value("count").toInt();
            entry.sites += 1;
        }
    }
    QJsonObject issueTotals;
    for (auto it = totals.begin(); it != totals.end(); ++it)
        issueTotals.insert(it.key(), it.value());

    QList<Top> ranked = top.values();
    // QMap yields its values in key order and the sort is stable, so issues with equal counts stay
    // ordered by code and the five kept are the same on each call.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Top &a, const Top &b) { return a.count > b.count; });
    QJsonArray topIssues;
    for (int i = 0; i < ranked.size() && i < 5; ++i)
        topIssues.append(QJsonObject{
            {"title", ranked[i].title}, {"severity", ranked[i].severity}, {"count", ranked[i].count}, {"sites", ranked[i].sites}});

    // Seven days in seconds, backwards. The comparison below is textual and inclusive, so
    // createdAt must use the same sortable time format.
    const auto weekAgo = state.fixtureAt(-7 * 86400);
    int leadsNew = 0;
    for (const auto &l : state.leads.value(orgId))
        leadsNew += l.value("createdAt").toString() >= weekAgo;

    const auto *o = state.org(orgId);
    const auto extras = o ? o->value("overview").toObject() : QJsonObject();
    // The average keeps one decimal: scores 80, 85 and 91 give 85.33, times ten rounds to 853, and
    // the result is 85.3. With no scored site it is null, which also avoids dividing by zero.
    return {{"sites", siteList.size()},
            {"avgHealth", scored ? QJsonValue(std::round(scoreSum / scored * 10) / 10) : QJsonValue(QJsonValue::Null)},
            {"affectedPages", affected},
            {"issueTotals", issueTotals},
            {"leadsNew7d", leadsNew},
            {"monitors", QJsonObject{{"total", monitors}, {"down", down}}},
            {"traffic", extras.value("traffic").isObject() ? extras.value("traffic") : QJsonValue(QJsonValue::Null)},
            {"pending", pending(state, orgId)},
            {"attention", extras.value("attention").toArray()},
            {"topIssues", topIssues}};
}

QJsonArray members(State &state, const QString &orgId)
{
    QJsonArray out;
    // Memberships are stored on the accounts, so finding an organisation's members means scanning
    // all accounts.
    for (const auto &a : std::as_const(state.accounts)) {
        for (const auto &m : a.value("memberships").toArray()) {
            const auto membership = m.toObject();
            if (membership.value("orgId").toString() != orgId)
                continue;
            out.append(QJsonObject{{"id", a.value("id")},
                                   {"name", a.value("name")},
                                   {"email", a.value("email")},
                                   {"image", a.value("image").isString() ? a.value("image") : QJsonValue(QJsonValue::Null)},
                                   {"role", membership.value("role")},
                                   {"joinedAt", membership.value("joinedAt")}});
        }
    }
    // Extra members are appended as stored, after the accounts, so they must already have the
    // shape built above.
    if (const auto *o = state.org(orgId))
        for (const auto &m : o->value("extraMembers").toArray())
            out.append(m);
    return out;
}

} // namespace qm::standin::views
