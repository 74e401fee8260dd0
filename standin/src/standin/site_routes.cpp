/*
 * Registers the "sites" routes and answers them from the in-memory State. A site's record lives in
 * the organisation's list, while its bulkier data (content, keywords, issue URLs, competitors and
 * so on) sits in a separate object under the site's id. Requests for one site first pass a check
 * that it belongs to the caller's organisation, and the handlers behind it rely on that. JSON
 * values are copied out, changed and put back, so a change counts only once it is inserted again.
 * Counts kept in both places are updated together or worked out on reading, and a crawl moves on
 * only when its site is read.
 */
#include "standin/routes.h"
#include "standin/site_traffic.h"
#include "standin/views.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace qm::standin::routes {

namespace {

// The running crawl keeps its progress in members whose names start with "_"; they are not sent.
QJsonObject publicCopy(QJsonObject site)
{
    // The site is taken by value, so the stored crawl keeps its private members and can go on; a
    // site with no crawl passes through unchanged.
    if (site.value("runningCrawl").isObject()) {
        auto crawl = site.value("runningCrawl").toObject();
        // keys() returns a list of its own, so removing members does not disturb the loop.
        for (const auto &key : crawl.keys())
            if (key.startsWith(QLatin1Char('_')))
                crawl.remove(key);
        site.insert("runningCrawl", crawl);
    }
    return site;
}

// Gives null when the current organisation has no site with the ":id" of the path. Otherwise it
// points at the stored record, so inserts made through it last.
QJsonObject *siteOf(State &state, Call &c) { return state.site(c.who.orgId, c.param("id")); }

// The counts of a site's document follow the tasks, content and keywords as they change.
QJsonObject detailOf(State &state, const QString &orgId, const QJsonObject &site)
{
    const QString id = site.value("id").toString();
    QJsonObject out = publicCopy(site);
    int pendingTasks = 0;
    // Each comparison adds 0 or 1: only tasks of this site whose status falls under the "pending"
    // tab count.
    for (const auto &t : state.tasks.value(orgId))
        pendingTasks += t.value("siteId").toString() == id && views::taskTab(t.value("status").toString()) == "pending";
    QJsonObject content;
    const auto pages = state.pages.value(id);
    for (const auto &v : pages.value("content").toArray()) {
        const QString status = v.toObject().value("status").toString();
        // A status not met before reads as 0, so its first item makes it 1: two "idea" items and
        // one "draft" give {"idea": 2, "draft": 1}.
        content.insert(status, content.value(status).toInt() + 1);
    }
    out.insert("pendingTasks", pendingTasks);
    out.insert("content", content);
    out.insert("trackedKeywords", pages.value("keywords").toObject().value("keywords").toArray().size());
    return out;
}

// The reference leads to the stored object, so inserts through it last. An id without data gets an
// empty object on first use, which is why the site has to be checked before this is called.
QJsonObject &pagesOf(State &state, Call &c) { return state.pages[c.param("id")]; }

// Each read of a crawling site moves the crawl on; after a few reads it is done.
void advanceCrawl(State &state, QJsonObject &site)
{
    if (!site.value("runningCrawl").isObject())
        return;
    // Here a plain GET changes data, so the state is touched; reads of a site without a crawl have
    // returned above and leave it alone.
    state.touch();
    auto crawl = site.value("runningCrawl").toObject();
    // A crawl that lacks the private members, unlike one made by startCrawl, counts as 120 pages
    // and three reads.
    const int total = qMax(1, crawl.value("_pagesTotal").toInt(120));
    const int left = crawl.value("_polls").toInt(3) - 1;
    if (left > 0) {
        crawl.insert("_polls", left);
        // With 12 pages and three reads, the first read shows 4 pages and the second 8; the third
        // finds none left and finishes. The step is at least 1 so that totals below 3 still move,
        // and the sum never passes the total.
        crawl.insert("pagesCrawled", qMin(total, crawl.value("pagesCrawled").toInt() + qMax(1, total / 3)));
        site.insert("runningCrawl", crawl);
        return;
    }
    // From here the crawl is over: the next POST to "crawl" is accepted again, and the result
    // moves to "lastCrawl" under the same id and start time.
    site.remove("runningCrawl");
    site.insert("lastCrawl",
                QJsonObject{{"id", crawl.value("id")},
                            {"startedAt", crawl.value("startedAt")},
                            {"finishedAt", state.now()},
                            {"pages", total},
                            {"status", "done"}});
    site.insert("pages", total);
    // A site that has never been scored holds null here and gets 64; an existing score is kept, so
    // another crawl adds a history point but does not change the score.
    const double score = site.value("healthScore").isDouble() ? site.value("healthScore").toDouble() : 64;
    site.insert("healthScore", score);
    auto history = site.value("scoreHistory").toArray();
    history.append(QJsonObject{{"date", state.now().left(10)}, {"score", score}});
    site.insert("scoreHistory", history);
}

QJsonObject startCrawl(State &state, QJsonObject &site)
{
    // A new site has 0 pages, so 12 is the least a crawl works with; a site of 300 pages keeps 300
    // and advances by 100 a read.
    const int total = qMax(12, site.value("pages").toInt());
    QJsonObject crawl{{"id", state.newId(QStringLiteral("crawl"))},
                      {"startedAt", state.now()},
                      {"status", "running"},
                      {"pagesCrawled", 0},
                      {"_pagesTotal", total},
                      {"_polls", 3}};
    // Overwrites any crawl already there, so the caller must rule out a running one. The copy
    // returned still has the private members, so it must not be sent as it is.
    site.insert("runningCrawl", crawl);
    return crawl;
}

Reply createSite(State &state, Call &c)
{
    static const QRegularExpression urlRe(QStringLiteral("^https?://[^\\s/]+\\.[^\\s/]+"));
    const auto body = c.body();
    const QString name = stringIn(body, "name").trimmed();
    const QString url = stringIn(body, "url").trimmed();
    if (name.size() < 2)
        return shortName(c.request);
    if (!urlRe.match(url).hasMatch())
        return Reply::error(400, QStringLiteral("invalid_url"), c.request.text("Adres geçersiz.", "The address is not valid."));
    QString domain = QUrl(url).host().toLower();
    if (domain.startsWith(QLatin1String("www.")))
        domain = domain.mid(4);
    auto &list = state.sites[c.who.orgId];
    // Only this organisation's list is searched, so two organisations can each have the same
    // domain.
    for (const auto &s : list)
        if (s.value("domain").toString() == domain)
            return Reply::error(409, QStringLiteral("site_exists"),
                                c.request.text("Bu site zaten ekli.", "This site has been added already."));
    // The null score matters: advanceCrawl takes any number, even 0, as a real score and fills in
    // its default only when there is none.
    QJsonObject site{{"id", state.newId(QStringLiteral("site"))},
                     {"name", name},
                     {"domain", domain},
                     {"url", url},
                     {"healthScore", QJsonValue::Null},
                     {"issueTotals", QJsonObject{}},
                     {"issues", QJsonArray{}},
                     {"pages", 0},
                     {"affectedPages", 0},
                     {"trackedKeywords", 0},
                     {"pendingTasks", 0},
                     {"content", QJsonObject{}},
                     {"index", QJsonObject{{"counts", QJsonObject{}}}},
                     {"integrations",
                      QJsonObject{{"gsc", false},
                                  {"ga4", false},
                                  {"gbp", false},
                                  {"pixel", false},
                                  {"indexnow", false},
                                  {"llmsTxt", false},
                                  {"repo", QJsonValue::Null},
                                  {"contentChannel", QJsonValue::Null}}},
                     {"uptime", QJsonValue::Null},
                     {"lastCrawl", QJsonValue::Null},
                     {"scoreHistory", QJsonArray{}},
                     {"createdAt", state.now()}};
    // The crawl has to start before the append below, which copies the site into the list; started
    // later on this local object, it would be lost.
    if (body.value("crawl").toBool())
        startCrawl(state, site);
    list.append(site);
    // A crawl started above carries private members, so the answer goes through publicCopy.
    return Reply::ok(publicCopy(site));
}

QJsonObject keywordsDoc(State &state, const QString &siteId)
{
    // Average and buckets are worked out afresh on each read and never stored, so adding or
    // removing keywords needs no upkeep of them.
    const auto doc = state.pages.value(siteId).value("keywords").toObject();
    const auto rows = doc.value("keywords").toArray();
    double sum = 0;
    int ranked = 0, top3 = 0, top10 = 0;
    for (const auto &r : rows) {
        const auto p = r.toObject().value("position");
        // A null position means unranked. Without this skip it would read as 0, landing in the top
        // 3 and pulling the average down.
        if (!p.isDouble())
            continue;
        sum += p.toDouble();
        ++ranked;
        top3 += p.toDouble() <= 3;
        // The buckets do not overlap: positions 1 to 3 are left out of "top10".
        top10 += p.toDouble() > 3 && p.toDouble() <= 10;
    }
    QJsonObject out = doc;
    out.insert("keywords", rows);
    // Rounded to one decimal: positions 2, 8 and 15 sum to 25 over 3, giving 8.3. With nothing
    // ranked the average is null, which also avoids dividing by zero.
    out.insert("avgPosition", ranked ? QJsonValue(std::round(sum / ranked * 10) / 10) : QJsonValue(QJsonValue::Null));
    // The two upper buckets are sent under both spellings. Positions 2, 8, 15 and null give 1 each
    // for top3, top10, rest and unranked, so those four add up to the number of rows.
    out.insert("buckets",
               QJsonObject{{"top3", top3},
                           {"top10", top10},
                           {"1-3", top3},
                           {"4-10", top10},
                           {"rest", ranked - top3 - top10},
                           {"unranked", rows.size() - ranked}});
    // A stored "dataSource", such as one reporting a failure, wins over this default.
    if (!out.contains("dataSource"))
        out.insert("dataSource", QJsonObject{{"ok", true}, {"connected", true}});
    return out;
}

Reply addKeywords(State &state, Call &c)
{
    auto &pages = pagesOf(state, c);
    auto doc = pages.value("keywords").toObject();
    auto rows = doc.value("keywords").toArray();
    int added = 0;
    for (const auto &v : c.body().value("keywords").toArray()) {
        const QString keyword = v.toString().trimmed().toLower();
        // Blank entries, and values that are not strings, count as known and are skipped without
        // an error.
        bool known = keyword.isEmpty();
        // Rows added earlier in this same request are searched too, so "SEO " and "seo" sent
        // together add one keyword.
        for (const auto &r : rows)
            known = known || r.toObject().value("keyword").toString() == keyword;
        if (known)
            continue;
        rows.append(QJsonObject{{"id", state.newId(QStringLiteral("kw"))},
                                {"keyword", keyword},
                                {"position", QJsonValue::Null},
                                {"best", QJsonValue::Null},
                                {"change", QJsonValue::Null},
                                {"volume", QJsonValue::Null},
                                {"kd", QJsonValue::Null},
                                {"aiOverview", false},
                                {"aiCited", false},
                                {"addedAt", state.now()}});
        ++added;
    }
    // A missing or empty list is a bad request. The loop did nothing then and nothing has been
    // stored; a list of only blanks or known words still succeeds with "added" 0.
    if (c.body().value("keywords").toArray().isEmpty())
        return Reply::badRequest(c.request);
    doc.insert("keywords", rows);
    pages.insert("keywords", doc);
    // The site's record has its own copy of the count, which must be kept level with the rows here
    // and in removeKeyword.
    if (auto *site = siteOf(state, c))
        site->insert("trackedKeywords", rows.size());
    return Reply::ok(QJsonObject{{"added", added}});
}

Reply removeKeyword(State &state, Call &c)
{
    auto &pages = pagesOf(state, c);
    auto doc = pages.value("keywords").toObject();
    QJsonArray kept;
    for (const auto &r : doc.value("keywords").toArray())
        if (r.toObject().value("id").toString() != c.param("kwId"))
            kept.append(r);
    // An equal size means no row had this id, so the answer is 404 before anything is written.
    if (kept.size() == doc.value("keywords").toArray().size())
        return Reply::notFound(c.request);
    doc.insert("keywords", kept);
    pages.insert("keywords", doc);
    if (auto *site = siteOf(state, c))
        site->insert("trackedKeywords", kept.size());
    return Reply::ok();
}

Reply keywordHistory(State &state, Call &c)
{
    const auto &pages = pagesOf(state, c);
    // A history stored for this keyword is served first; otherwise one is made from the keyword's
    // row, and an id with neither gives 404.
    const auto stored = pages.value("history").toObject().value(c.param("kwId"));
    if (stored.isObject())
        return Reply::ok(stored);
    for (const auto &r : pages.value("keywords").toObject().value("keywords").toArray()) {
        const auto row = r.toObject();
        if (row.value("id").toString() == c.param("kwId"))
            return Reply::ok(traffic::keywordHistory(state, c.param("id"), row));
    }
    return Reply::notFound(c.request);
}

// Finds the group by its code and returns a copy, so changes to it do not reach the site. An empty
// object means there is no such group, which callers turn into 404.
QJsonObject issueGroup(const QJsonObject &site, const QString &code)
{
    for (const auto &g : site.value("issues").toArray())
        if (g.toObject().value("code").toString() == code)
            return g.toObject();
    return {};
}

Reply issue(State &state, Call &c)
{
    // Used without a null check because onSite has already found the site.
    const auto *site = siteOf(state, c);
    const auto group = issueGroup(*site, c.param("code"));
    if (group.isEmpty())
        return Reply::notFound(c.request);
    // The group with its count and severity comes from the site's record, the affected URLs from
    // the site's page data; a code with no details there gives empty lists.
    const auto detail = pagesOf(state, c).value("issues").toObject().value(c.param("code")).toObject();
    bool numeric = false;
    int limit = c.request.query.queryItemValue("limit").toInt(&numeric);
    // A limit that is missing, not a number, zero or negative becomes 100. It applies to "urls"
    // only; "ignored" is sent whole.
    limit = numeric && limit > 0 ? limit : 100;
    QJsonObject out = group;
    QJsonArray urls;
    for (const auto &u : detail.value("urls").toArray())
        if (urls.size() < limit)
            urls.append(u);
    out.insert("urls", urls);
    out.insert("ignored", detail.value("ignored").toArray());
    return Reply::ok(out);
}

Reply ignoreIssue(State &state, Call &c)
{
    auto *site = siteOf(state, c);
    const QString code = c.param("code");
    const auto group = issueGroup(*site, code);
    if (group.isEmpty())
        return Reply::notFound(c.request);
    const auto body = c.body();
    auto issues = pagesOf(state, c).value("issues").toObject();
    auto detail = issues.value(code).toObject();
    // An empty list here means the request names no URLs, and then the whole issue is ignored.
    QStringList wanted;
    for (const auto &u : body.value("urls").toArray())
        wanted.append(u.toString());
    QJsonArray kept, ignored = detail.value("ignored").toArray();
    for (const auto &u : detail.value("urls").toArray()) {
        if (wanted.isEmpty() || wanted.contains(u.toObject().value("url").toString())) {
            auto entry = u.toObject();
            // Without a reason in the request the value is undefined, and inserting that leaves
            // the entry with no "reason" member.
            entry.insert("reason", body.value("reason"));
            entry.insert("ignoredAt", state.now());
            ignored.append(entry);
        } else {
            kept.append(u);
        }
    }
    // The group's count can be larger than its list of URLs. With a count of 40 and 10 URLs
    // listed, ignoring everything takes off 40, while naming two listed URLs takes off 2.
    const int removed = wanted.isEmpty() ? group.value("count").toInt() : detail.value("urls").toArray().size() - kept.size();
    detail.insert("urls", kept);
    detail.insert("ignored", ignored);
    issues.insert(code, detail);
    pagesOf(state, c).insert("issues", issues);

    QJsonArray groups;
    for (const auto &g : site->value("issues").toArray()) {
        auto entry = g.toObject();
        if (entry.value("code").toString() == code)
            entry.insert("count", qMax(0, entry.value("count").toInt() - removed));
        // Groups at 0 are dropped from the site, so once an issue is wholly ignored, further
        // requests for its code answer 404.
        if (entry.value("count").toInt() > 0)
            groups.append(entry);
    }
    site->insert("issues", groups);
    // The total for the severity falls by the same number as the group, and neither goes below 0.
    auto totals = site->value("issueTotals").toObject();
    const QString severity = group.value("severity").toString();
    totals.insert(severity, qMax(0, totals.value(severity).toInt() - removed));
    site->insert("issueTotals", totals);
    return Reply::ok(QJsonObject{{"ignored", removed}});
}

Reply contentList(State &state, Call &c)
{
    QJsonArray out;
    for (const auto &v : pagesOf(state, c).value("content").toArray()) {
        auto item = v.toObject();
        // Stored items do not carry their site's id; it is added to the copy on the way out, here
        // and in the other content handlers.
        item.insert("siteId", c.param("id"));
        out.append(item);
    }
    return Reply::ok(out);
}

Reply contentItem(State &state, Call &c)
{
    for (const auto &v : pagesOf(state, c).value("content").toArray())
        if (v.toObject().value("id").toString() == c.param("itemId")) {
            auto item = v.toObject();
            item.insert("siteId", c.param("id"));
            return Reply::ok(item);
        }
    return Reply::notFound(c.request);
}

Reply addContent(State &state, Call &c)
{
    const auto body = c.body();
    const QString title = stringIn(body, "title").trimmed();
    if (title.isEmpty())
        return Reply::badRequest(c.request);
    // "generate" only decides the first status, "generating" or "idea"; a missing "type" becomes
    // "blog_post".
    QJsonObject item{{"id", state.newId(QStringLiteral("cnt"))},
                     {"title", title},
                     {"type", body.value("type").toString(QStringLiteral("blog_post"))},
                     {"status", body.value("generate").toBool() ? "generating" : "idea"},
                     {"targetKeywords", body.value("targetKeywords").toArray()},
                     {"wordCount", QJsonValue::Null},
                     {"createdAt", state.now()}};
    auto &pages = pagesOf(state, c);
    auto list = pages.value("content").toArray();
    // Put in front, so the list shows the newest item first.
    list.prepend(item);
    pages.insert("content", list);
    // The list already holds its own copy, so this member goes only into the answer.
    item.insert("siteId", c.param("id"));
    return Reply::ok(item);
}

Reply contentAction(State &state, Call &c)
{
    auto &pages = pagesOf(state, c);
    auto list = pages.value("content").toArray();
    const auto body = c.body();
    for (int i = 0; i < list.size(); ++i) {
        auto item = list.at(i).toObject();
        if (item.value("id").toString() != c.param("itemId"))
            continue;
        const QString action = c.param("action");
        if (action == QLatin1String("approve")) {
            const QString date = stringIn(body, "scheduledFor");
            // Approving with a date gives "scheduled" and keeps the date; without one it gives
            // "approved".
            item.insert("status", date.isEmpty() ? "approved" : "scheduled");
            if (!date.isEmpty())
                item.insert("scheduledFor", date);
        } else if (action == QLatin1String("reject")) {
            item.insert("status", "draft");
            // Rejecting without a note removes an earlier one, since inserting an undefined value
            // deletes the member.
            item.insert("note", body.value("note"));
        } else if (action == QLatin1String("publish")) {
            const bool live = body.value("live").toBool();
            const QString channel = stringIn(body, "channel");
            // Publishing without "live" only marks the item approved.
            item.insert("status", live ? "published" : "approved");
            // The "github" channel is tested first, so it gives a pull request link and no
            // published address even when "live" is set. The number comes from the place in the
            // list: the first item gets 101, the third 103.
            if (channel == QLatin1String("github"))
                item.insert("prUrl", QStringLiteral("https://github.example/pulls/%1").arg(i + 101));
            else if (live)
                item.insert(
                    "publishedUrl",
                    QStringLiteral("https://%1/blog/%2").arg(siteOf(state, c)->value("domain").toString(), item.value("id").toString()));
        } else {
            // An unknown action returns before the write below, so the item stays as it was.
            return Reply::notFound(c.request);
        }
        // Both steps are needed: the item goes back into the copied list, then the list back into
        // the site's data.
        list.replace(i, item);
        pages.insert("content", list);
        item.insert("siteId", c.param("id"));
        return Reply::ok(item);
    }
    return Reply::notFound(c.request);
}

Reply addCompetitor(State &state, Call &c)
{
    const QString domain = stringIn(c.body(), "domain").trimmed();
    if (domain.isEmpty())
        return Reply::badRequest(c.request);
    auto &pages = pagesOf(state, c);
    auto list = pages.value("competitors").toArray();
    // The comparison figures start at zero, and the entry goes to the end of the list.
    QJsonObject entry{{"domain", domain},
                      {"stats", QJsonObject{{"gap", 0}, {"theyWin", 0}, {"weWin", 0}, {"total", 0}}},
                      {"intersections", 0},
                      {"addedAt", state.now()}};
    list.append(entry);
    pages.insert("competitors", list);
    return Reply::ok(entry);
}

Reply patchOutreach(State &state, Call &c)
{
    static const QStringList statuses{"idea", "contacted", "replied", "won", "lost"};
    const QString status = stringIn(c.body(), "status");
    // The status is checked before the entry is looked up, so a bad status answers 400 even for an
    // unknown id. Any listed status may follow any other.
    if (!statuses.contains(status))
        return Reply::badRequest(c.request, QStringLiteral("invalid_status"));
    auto &pages = pagesOf(state, c);
    auto list = pages.value("outreach").toArray();
    for (int i = 0; i < list.size(); ++i) {
        auto entry = list.at(i).toObject();
        if (entry.value("id").toString() != c.param("outreachId"))
            continue;
        entry.insert("status", status);
        list.replace(i, entry);
        pages.insert("outreach", list);
        return Reply::ok(entry);
    }
    return Reply::notFound(c.request);
}

// Read routes of a site's data pages that are served as stored.
void addPage(Router &router, State *s, const QString &path, const QString &key, const QJsonValue &fallback)
{
    // Key and fallback are captured by value because the handler runs long after this call has
    // returned.
    router.add("GET", QStringLiteral("sites/:id/") + path, Access::bearer, [s, key, fallback](Call &c) {
        // Must come before pagesOf, which would otherwise create an empty entry for an id that is
        // not the caller's.
        if (!siteOf(*s, c))
            return Reply::notFound(c.request);
        const auto v = pagesOf(*s, c).value(key);
        // The fallback stands in only for a key that is absent; a stored null is sent as null.
        return Reply::ok(v.isUndefined() ? fallback : v);
    });
}

// Wraps a handler so that it answers 404 for a site outside the current organisation.
Handler onSite(State *s, Reply (*f)(State &, Call &))
{
    // Takes a plain function pointer, so the lambdas passed in must capture nothing and get the
    // state as an argument. The site is looked up on each request, which lets the handlers use
    // siteOf without a null check.
    return [s, f](Call &c) { return siteOf(*s, c) ? f(*s, c) : Reply::notFound(c.request); };
}

} // namespace

void addSites(Router &router, State &state)
{
    // The handlers keep this pointer, so the state must outlive the router; Server declares its
    // state before its router, and members are destroyed in reverse order.
    State *s = &state;
    router.add("GET", "sites", Access::bearer, [s](Call &c) {
        // Benchmarks read long lists many times over: the body is built once per change.
        const QString key = QStringLiteral("sites:") + c.who.orgId;
        // The key holds the organisation's id, so one organisation never gets another's list. The
        // pair is the generation the body was built at and the body itself.
        auto cached = s->replyCache.value(key);
        // A key not yet cached gives a default pair whose generation could match by chance; its
        // empty body forces the build.
        if (cached.first != s->generation() || cached.second.isEmpty()) {
            QJsonArray out;
            for (const auto &site : s->sites.value(c.who.orgId))
                out.append(views::siteListItem(site));
            cached = {s->generation(), Reply::ok(out).body};
            s->replyCache.insert(key, cached);
        }
        return Reply::raw(200, cached.second);
    });
    router.add("POST", "sites", Access::writer, [s](Call &c) { return createSite(*s, c); });
    router.add("GET", "sites/:id", Access::bearer, onSite(s, [](State &st, Call &c) {
                   auto *site = siteOf(st, c);
                   // The crawl moves first, so the read that finishes it already shows "lastCrawl"
                   // and the new score.
                   advanceCrawl(st, *site);
                   return Reply::ok(detailOf(st, c.who.orgId, *site));
               }));
    router.add("POST", "sites/:id/crawl", Access::writer, onSite(s, [](State &st, Call &c) {
                   auto *site = siteOf(st, c);
                   // startCrawl would replace the running crawl and its progress, so a second
                   // start is refused with 409.
                   if (site->value("runningCrawl").isObject())
                       return Reply::error(409, QStringLiteral("crawl_running"),
                                           c.request.text("Bir tarama zaten çalışıyor.", "A crawl is already running."));
                   auto crawl = startCrawl(st, *site);
                   return Reply::ok(QJsonObject{{"queued", true}, {"crawlId", crawl.value("id")}});
               }));
    router.add("GET", "sites/:id/content", Access::bearer, onSite(s, contentList));
    router.add("POST", "sites/:id/content", Access::writer, onSite(s, addContent));
    router.add("GET", "sites/:id/content/:itemId", Access::bearer, onSite(s, contentItem));
    router.add("POST", "sites/:id/content/:itemId/:action", Access::writer, onSite(s, contentAction));
    router.add("GET", "sites/:id/keywords", Access::bearer,
               onSite(s, [](State &st, Call &c) { return Reply::ok(keywordsDoc(st, c.param("id"))); }));
    router.add("POST", "sites/:id/keywords", Access::writer, onSite(s, addKeywords));
    router.add("DELETE", "sites/:id/keywords/:kwId", Access::writer, onSite(s, removeKeyword));
    router.add("GET", "sites/:id/keywords/:kwId/history", Access::bearer, onSite(s, keywordHistory));
    router.add("GET", "sites/:id/issues/:code", Access::bearer, onSite(s, issue));
    router.add("POST", "sites/:id/issues/:code/ignore", Access::writer, onSite(s, ignoreIssue));
    router.add("POST", "sites/:id/fixes", Access::writer, onSite(s, [](State &st, Call &c) {
                   // The issue must still be listed on the site; the answer then carries a new id,
                   // and no record of the fix is kept here.
                   if (issueGroup(*siteOf(st, c), stringIn(c.body(), "issueCode")).isEmpty())
                       return Reply::notFound(c.request);
                   return Reply::ok(QJsonObject{{"queued", true}, {"fixId", st.newId(QStringLiteral("fix"))}});
               }));
    router.add("GET", "sites/:id/traffic", Access::bearer, onSite(s, [](State &st, Call &c) {
                   bool numeric = false;
                   int days = c.request.query.queryItemValue("days").toInt(&numeric);
                   // Missing or unreadable "days" means 28; numbers are brought into range, so 0
                   // becomes 1 and 1000 becomes 365.
                   days = numeric ? std::clamp(days, 1, 365) : 28;
                   return Reply::ok(traffic::traffic(st, c.param("id"), pagesOf(st, c).value("traffic").toObject(), days));
               }));
    router.add("POST", "sites/:id/competitors", Access::writer, onSite(s, addCompetitor));
    router.add("PATCH", "sites/:id/outreach/:outreachId", Access::writer, onSite(s, patchOutreach));
    router.add("GET", "sites/:id/competitors/gap", Access::bearer, onSite(s, [](State &st, Call &c) {
                   bool numeric = false;
                   const int limit = c.request.query.queryItemValue("limit").toInt(&numeric);
                   auto list = pagesOf(st, c).value("gap").toArray();
                   // A missing, unreadable or negative limit sends the whole list, while 0 sends
                   // an empty one, unlike the issue route, where 0 means 100. Only the copy is
                   // shortened.
                   while (numeric && limit >= 0 && list.size() > limit)
                       list.removeLast();
                   return Reply::ok(list);
               }));
    addPage(router, s, QStringLiteral("geo"), QStringLiteral("geo"),
            QJsonObject{{"byProvider", QJsonObject{}}, {"topDomains", QJsonArray{}}});
    addPage(router, s, QStringLiteral("local"), QStringLiteral("local"), QJsonObject{{"linked", false}});
    addPage(router, s, QStringLiteral("changes"), QStringLiteral("changes"), QJsonArray{});
    // The path and the storage key differ here: "index-status" is read from "indexStatus".
    addPage(router, s, QStringLiteral("index-status"), QStringLiteral("indexStatus"), QJsonObject{{"counts", QJsonObject{}}});
    // Null is the same value a new site has for "uptime" in its own record.
    addPage(router, s, QStringLiteral("uptime"), QStringLiteral("uptime"), QJsonValue(QJsonValue::Null));
    addPage(router, s, QStringLiteral("competitors"), QStringLiteral("competitors"), QJsonArray{});
    // The fallback has its members present but empty, so a site without backlink data still
    // answers with a full object.
    addPage(router, s, QStringLiteral("backlinks"), QStringLiteral("backlinks"),
            QJsonObject{{"latest", QJsonObject{}},
                        {"counts", QJsonObject{}},
                        {"topDomains", QJsonArray{}},
                        {"anchors", QJsonArray{}},
                        {"dataSource", QJsonObject{{"ok", true}, {"connected", true}}}});
    addPage(router, s, QStringLiteral("outreach"), QStringLiteral("outreach"), QJsonArray{});
}

} // namespace qm::standin::routes
