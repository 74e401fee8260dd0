#pragma once
#include "core/api/json_rows.h"
#include "core/ordered_json.h"
#include "core/state/container.h"
#include "core/state/family.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "core/state/ref.h"
#include <QJsonObject>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

// The service's data as cells of the state container. Every data cell needs a signed-in
// session (else it fails with ApiError 401 "unauthorized" without a request), is rebuilt
// when the organisation or the cache epoch changes, and stays cached for the container's
// keep-alive (300 s) after its last reader left.
//
// A screen reads a cell through its Watcher:
//   watcher->watch(providers::siteProvider(id), [this](const state::AsyncValue<QJsonObject> &v) { … });
// and sends changes through Api, then invalidates what changed (Invalidations).
namespace qm {

// The cache epoch: bumping it rebuilds every live session-bound cell.
class CacheEpoch : public state::Notifier<int> {
public:
    // Adds one; gives the value before.
    int bump();

protected:
    int build(state::Ref &ref) override;
};

// The steps every session-bound cell's build runs first.
class RefCache {
public:
    RefCache() = delete;
    // Depends on the organisation and the cache epoch; fails without a session. While the
    // saved session is being restored it waits for the restore to decide; true when it did.
    static QCoro::Task<bool> requireSession(state::Ref &ref);
    // Keeps the cell for the container's keep-alive after its last reader left.
    static void cacheFor(state::Ref &ref);
    // Fetches again `period` after this build started.
    static void refreshEvery(state::Ref &ref, std::chrono::milliseconds period);
};

namespace providers {

struct SiteItemArg {
    QString itemId;
    QString siteId;
    bool operator==(const SiteItemArg &) const = default;
};
struct IssueArg {
    QString code;
    QString siteId;
    bool operator==(const IssueArg &) const = default;
};
struct TrafficArg {
    int days = 0;
    QString siteId;
    bool operator==(const TrafficArg &) const = default;
};
struct TasksArg {
    std::optional<QString> siteId; // never sent
    QString status;
    bool operator==(const TasksArg &) const = default;
};

using Map = QJsonObject;
using Maps = QList<QJsonObject>;
// A list that grows with the organisation's data: its rows decoded as they are shown.
using Rows = api::JsonRows;
// The to-do document of one status: its three lists.
struct TaskLists {
    Rows tasks;
    Rows content;
    Rows social;
    bool operator==(const TaskLists &) const = default;
};
// A site's document: its issue groups, which grow with the site, as rows decoded when
// read (each group's severity indexed), and its other members decoded.
struct SiteDoc {
    Map site; // without "issues"
    Rows issues;
    bool operator==(const SiteDoc &) const = default;
};
// A site's tracked keywords and the figures beside them (the average position, the buckets).
struct KeywordList {
    Rows keywords;
    Map others;
    bool operator==(const KeywordList &) const = default;
};
// The latest notifications and how many are unread.
struct NotificationList {
    Rows items;
    qint64 unread = 0;
    bool operator==(const NotificationList &) const = default;
};

extern const state::NotifierProvider<CacheEpoch> cacheEpochProvider;

extern const state::Provider<Map> overviewProvider; // GET "overview"
extern const state::Provider<Map> meProvider;       // GET "me", every 60 s
extern const state::Provider<Rows> sitesProvider;   // GET "sites"
// GET "sites/" + id; again 10 s after each reply that holds a map under "runningCrawl".
extern const state::Family<QString, SiteDoc> siteProvider;
extern const state::Family<QString, Maps> contentListProvider;       // "sites/{id}/content"
extern const state::Family<SiteItemArg, Map> contentItemProvider;    // "sites/{site}/content/{item}"
extern const state::Family<QString, KeywordList> keywordsProvider;   // "sites/{id}/keywords"
extern const state::Family<SiteItemArg, Map> keywordHistoryProvider; // ".../keywords/{item}/history"
extern const state::Family<IssueArg, Map> issueProvider;             // ".../issues/{code, encoded}?limit=100"
extern const state::Family<TrafficArg, Map> trafficProvider;         // ".../traffic?days=N"
extern const state::Family<QString, OrderedJson> geoProvider;        // "sites/{id}/geo", member order kept
extern const state::Family<QString, Map> localProvider;              // "sites/{id}/local"
extern const state::Family<QString, Maps> changesProvider;           // "sites/{id}/changes"
extern const state::Family<QString, Map> indexStatusProvider;        // "sites/{id}/index-status"
// "sites/{id}/uptime"; none when the reply's data is none.
extern const state::Family<QString, std::optional<Map>> uptimeProvider;
extern const state::Family<TasksArg, TaskLists> tasksProvider;        // "tasks?status=S"
extern const state::Family<QString, Rows> leadsProvider;              // "leads", or "leads?status=S"
extern const state::Provider<Maps> membersProvider;                   // "members"
extern const state::Provider<Maps> reportsProvider;                   // "reports"
extern const state::Provider<Rows> socialPostsProvider;               // "social/posts"
extern const state::Provider<Map> billingProvider;                    // "billing"
extern const state::Provider<NotificationList> notificationsProvider; // "notifications?limit=100", every 60 s
extern const state::Provider<Maps> devicesProvider;                   // "me/devices"
extern const state::Provider<Maps> sessionsProvider;                  // "me/sessions"
extern const state::Provider<Map> deletePreviewProvider;              // "me/delete/preview"
extern const state::Provider<Map> pushPrefsProvider;                  // "me/push-prefs"

// Bumps the cache epoch of the application's container: every live session-bound cell
// fetches again. Called after sign-in, registration, sign-out and organisation switch.
void clearQueryCache();

} // namespace providers

// After a change sent from a view.
class Invalidations {
public:
    Invalidations() = delete;
    // The counts and badges: the current user and the overview.
    static void invalidateCounts();
    static void invalidateCounts(state::Container &container);
    // The site, the site list and the overview.
    static void invalidateSite(const QString &siteId);
    static void invalidateSite(state::Container &container, const QString &siteId);
};

} // namespace qm
