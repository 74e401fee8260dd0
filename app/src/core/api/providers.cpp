#include "core/api/providers.h"
#include "core/api/api_client.h"
#include "core/api/api_error.h"
#include "core/api/api_session.h"
#include "core/api/calls_site.h"
#include "core/api/client.h"
#include "core/api/models.h"
#include "core/api/path_segment.h"
#include "core/state/app_container.h"
#include <QCoro/QCoroTimer>
#include <QUrl>
#include <coroutine>

namespace qm {

namespace {

using namespace std::chrono_literals;
using providers::Map;
using providers::Maps;

} // namespace

// Not in the anonymous namespace, as NextSessionChange below: coroutine frames hold them, and
// where sources are compiled in batches a frame's member of an internal type is warned about.
enum class ProviderPoll { none, slow };

namespace {

// The request goes out one turn later: a change of organisation and the epoch bump that
// follows it in the same turn then cost one request per cell, not two.
QCoro::Task<> _nextTurn(state::Ref &ref)
{
    co_await QCoro::sleepFor(0ms);
    if (!ref.mounted())
        throw state::StaleRefError();
}

// What every build does before its request: the session, the keep-alive, and the turn. A
// build that waited for the saved session goes out at once: the restore is no change of
// organisation, and the page that waits for it should not wait for a turn of painting too.
QCoro::Task<> _beforeRequest(state::Ref &ref)
{
    const bool restored = co_await RefCache::requireSession(ref);
    RefCache::cacheFor(ref);
    if (!restored)
        co_await _nextTurn(ref);
}

template <class T>
QCoro::Task<T> _single(state::Ref &ref, QCoro::Task<T> (*fetch)(), ProviderPoll poll)
{
    co_await _beforeRequest(ref);
    if (poll == ProviderPoll::slow)
        RefCache::refreshEvery(ref, Api::client().options().slowRefetch);
    co_return co_await fetch();
}

template <class A, class T>
QCoro::Task<T> _member(state::Ref &ref, QCoro::Task<T> (*fetch)(A), A arg)
{
    co_await _beforeRequest(ref);
    co_return co_await fetch(std::move(arg));
}

template <class T>
state::Provider<T> _p(QCoro::Task<T> (*fetch)(), const char *name, ProviderPoll poll = ProviderPoll::none)
{
    return state::Provider<T>([fetch, poll](state::Ref &ref) { return _single<T>(ref, fetch, poll); },
                              {.autoDispose = true, .name = QString::fromLatin1(name)});
}

template <class A, class T>
state::Family<A, T> _f(QCoro::Task<T> (*fetch)(A), const char *name)
{
    return state::Family<A, T>([fetch](state::Ref &ref, const A &arg) { return _member<A, T>(ref, fetch, arg); },
                               {.autoDispose = true, .name = QString::fromLatin1(name)});
}

QCoro::Task<Map> _map(QString path) { co_return co_await Api::getJson(std::move(path)); }
QCoro::Task<Maps> _list(QString path) { co_return co_await Api::getList(std::move(path)); }
QCoro::Task<providers::Rows> _rows(QString path) { co_return co_await Api::getRows(std::move(path)); }

QString _site(const QString &id) { return api::sitePath(id); }

QCoro::Task<Map> _overview() { return _map(QStringLiteral("overview")); }
QCoro::Task<Map> _me() { return _map(QStringLiteral("me")); }
// The members the site list orders and searches by, and the sidebar's order and lookup.
QCoro::Task<providers::Rows> _sites()
{
    return Api::getRows(QStringLiteral("sites"),
                        {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("domain"), QStringLiteral("healthScore"),
                         QStringLiteral("lastCrawlAt"), QStringLiteral("issueTotals")});
}
QCoro::Task<Maps> _members() { return _list(QStringLiteral("members")); }
QCoro::Task<Maps> _reports() { return _list(QStringLiteral("reports")); }
// The posts are grouped by the day of these times.
QCoro::Task<providers::Rows> _socialPosts()
{
    return Api::getRows(QStringLiteral("social/posts"),
                        {QStringLiteral("scheduledAt"), QStringLiteral("publishedAt"), QStringLiteral("createdAt")});
}
QCoro::Task<Map> _billing() { return _map(QStringLiteral("billing")); }
QCoro::Task<providers::NotificationList> _notifications()
{
    // Arguments as locals: temporaries inside co_await are destroyed twice by g++ 12.
    const QString path = QStringLiteral("notifications?limit=100");
    const QStringList members{QStringLiteral("items")};
    const api::JsonRows::Lists lists = co_await Api::getRowLists(path, members);
    co_return providers::NotificationList{lists.rows[0], models::ji(lists.others, QStringLiteral("unread"))};
}
QCoro::Task<Maps> _devices() { return _list(QStringLiteral("me/devices")); }
QCoro::Task<Maps> _sessions() { return _list(QStringLiteral("me/sessions")); }
QCoro::Task<Map> _deletePreview() { return _map(QStringLiteral("me/delete/preview")); }
QCoro::Task<Map> _pushPrefs() { return _map(QStringLiteral("me/push-prefs")); }

QCoro::Task<Maps> _contentList(QString id) { return _list(_site(id) + QStringLiteral("/content")); }
QCoro::Task<Map> _contentItem(providers::SiteItemArg a)
{
    return _map(_site(a.siteId) + QStringLiteral("/content/") + api::pathSegment(a.itemId));
}
// Every row's keyword is searched and its position orders the list.
QCoro::Task<providers::KeywordList> _keywords(QString id)
{
    // Arguments as locals: temporaries inside co_await are destroyed twice by g++ 12.
    const QString path = _site(id) + QStringLiteral("/keywords");
    const QStringList members{QStringLiteral("keywords")};
    const QStringList indexed{QStringLiteral("keyword"), QStringLiteral("position")};
    api::JsonRows::Lists lists = co_await Api::getRowLists(path, members, indexed);
    co_return providers::KeywordList{lists.rows[0], lists.others};
}
QCoro::Task<Map> _keywordHistory(providers::SiteItemArg a)
{
    return _map(_site(a.siteId) + QStringLiteral("/keywords/") + api::pathSegment(a.itemId) + QStringLiteral("/history"));
}
QCoro::Task<Map> _issue(providers::IssueArg a)
{
    // The code is the one part of a path that is encoded: it may hold "/" or spaces.
    return _map(_site(a.siteId) + QStringLiteral("/issues/") + api::pathSegment(a.code) + QStringLiteral("?limit=100"));
}
QCoro::Task<Map> _traffic(providers::TrafficArg a)
{
    return _map(_site(a.siteId) + QStringLiteral("/traffic?days=") + QString::number(a.days));
}
// The engines are shown in the order the service sends them.
QCoro::Task<OrderedJson> _geo(QString id) { co_return co_await Api::getJsonOrdered(_site(id) + QStringLiteral("/geo")); }
QCoro::Task<Map> _local(QString id) { return _map(_site(id) + QStringLiteral("/local")); }
QCoro::Task<Maps> _changes(QString id) { return _list(_site(id) + QStringLiteral("/changes")); }
QCoro::Task<Map> _indexStatus(QString id) { return _map(_site(id) + QStringLiteral("/index-status")); }
QCoro::Task<std::optional<Map>> _uptime(QString id)
{
    const QJsonValue v = co_await Api::get(_site(id) + QStringLiteral("/uptime"));
    if (v.isUndefined() || v.isNull())
        co_return std::nullopt;
    co_return models::asJson(v);
}
QCoro::Task<providers::TaskLists> _tasks(providers::TasksArg a)
{
    // Arguments as locals: temporaries inside co_await are destroyed twice by g++ 12.
    const QString path = QStringLiteral("tasks?status=") + a.status;
    const QStringList members{QStringLiteral("tasks"), QStringLiteral("content"), QStringLiteral("social")};
    const api::JsonRows::Lists lists = co_await Api::getRowLists(path, members);
    co_return providers::TaskLists{lists.rows[0], lists.rows[1], lists.rows[2]};
}
QCoro::Task<providers::Rows> _leads(QString status)
{
    if (status == QLatin1String("all"))
        return _rows(QStringLiteral("leads"));
    return _rows(QStringLiteral("leads?status=") + status);
}

// The site refetches only while its crawl runs: the timer starts after each reply that
// holds one.
QCoro::Task<providers::SiteDoc> _siteBuild(state::Ref &ref, QString id)
{
    co_await _beforeRequest(ref);
    // Arguments as locals: temporaries inside co_await are destroyed twice by g++ 12.
    const QString path = _site(id);
    const QStringList members{QStringLiteral("issues")};
    const QStringList indexed{QStringLiteral("severity")};
    const api::JsonRows::Lists lists = co_await Api::getRowLists(path, members, indexed);
    providers::SiteDoc doc{lists.others, lists.rows[0]};
    if (ref.mounted() && SiteDetail(doc.site).runningCrawl())
        RefCache::refreshEvery(ref, Api::client().options().siteRefetch);
    co_return doc;
}

} // namespace

// Resumes on the session's next change. The connection is direct and undone with the
// waiting frame, which a rebuild may destroy between a change and a queued call.
class NextSessionChange {
public:
    explicit NextSessionChange(api::Session &session) : m_session(session) {}
    ~NextSessionChange() { QObject::disconnect(m_connection); }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_connection = m_session.onChange([this, waiter] {
            QObject::disconnect(m_connection);
            waiter.resume();
        });
    }
    void await_resume() const noexcept {}

private:
    api::Session &m_session;
    QMetaObject::Connection m_connection;
};

int CacheEpoch::bump()
{
    const int before = state();
    setState(before + 1);
    return before;
}

int CacheEpoch::build(state::Ref &) { return 0; }

QCoro::Task<bool> RefCache::requireSession(state::Ref &ref)
{
    api::Session &session = Api::client().session();
    ref.watch(session.organisationCell());
    ref.watch(providers::cacheEpochProvider);
    bool signedIn = ref.read(session.signedInCell()).valueOr(false);
    bool waited = false;
    // Read while the saved session is restored (the first frames after a start), the flag
    // is not yet what it will be, and nothing would rebuild the cell when it turns: wait.
    while (session.restoring()) {
        waited = true;
        NextSessionChange change(session);
        co_await change;
        if (!ref.mounted())
            throw state::StaleRefError();
        signedIn = session.signedIn(); // the cell may not have heard yet
    }
    if (!signedIn)
        throw ApiError(401, QStringLiteral("unauthorized"), QString());
    co_return waited;
}

void RefCache::cacheFor(state::Ref &ref) { ref.cacheFor(); }

void RefCache::refreshEvery(state::Ref &ref, std::chrono::milliseconds period) { ref.refreshEvery(period); }

namespace providers {

const state::NotifierProvider<CacheEpoch> cacheEpochProvider({.name = QStringLiteral("cacheEpochProvider")});

const state::Provider<Map> overviewProvider = _p(&_overview, "overviewProvider");
const state::Provider<Map> meProvider = _p(&_me, "meProvider", ProviderPoll::slow);
const state::Provider<providers::Rows> sitesProvider = _p(&_sites, "sitesProvider");
const state::Family<QString, providers::SiteDoc> siteProvider([](state::Ref &ref, const QString &id) { return _siteBuild(ref, id); },
                                                              {.autoDispose = true, .name = QStringLiteral("siteProvider")});
const state::Family<QString, Maps> contentListProvider = _f(&_contentList, "contentListProvider");
const state::Family<SiteItemArg, Map> contentItemProvider = _f(&_contentItem, "contentItemProvider");
const state::Family<QString, providers::KeywordList> keywordsProvider = _f(&_keywords, "keywordsProvider");
const state::Family<SiteItemArg, Map> keywordHistoryProvider = _f(&_keywordHistory, "keywordHistoryProvider");
const state::Family<IssueArg, Map> issueProvider = _f(&_issue, "issueProvider");
const state::Family<TrafficArg, Map> trafficProvider = _f(&_traffic, "trafficProvider");
const state::Family<QString, OrderedJson> geoProvider = _f(&_geo, "geoProvider");
const state::Family<QString, Map> localProvider = _f(&_local, "localProvider");
const state::Family<QString, Maps> changesProvider = _f(&_changes, "changesProvider");
const state::Family<QString, Map> indexStatusProvider = _f(&_indexStatus, "indexStatusProvider");
const state::Family<QString, std::optional<Map>> uptimeProvider = _f(&_uptime, "uptimeProvider");
const state::Family<TasksArg, providers::TaskLists> tasksProvider = _f(&_tasks, "tasksProvider");
const state::Family<QString, providers::Rows> leadsProvider = _f(&_leads, "leadsProvider");
const state::Provider<Maps> membersProvider = _p(&_members, "membersProvider");
const state::Provider<Maps> reportsProvider = _p(&_reports, "reportsProvider");
const state::Provider<providers::Rows> socialPostsProvider = _p(&_socialPosts, "socialPostsProvider");
const state::Provider<Map> billingProvider = _p(&_billing, "billingProvider");
const state::Provider<providers::NotificationList> notificationsProvider = _p(&_notifications, "notificationsProvider", ProviderPoll::slow);
const state::Provider<Maps> devicesProvider = _p(&_devices, "devicesProvider");
const state::Provider<Maps> sessionsProvider = _p(&_sessions, "sessionsProvider");
const state::Provider<Map> deletePreviewProvider = _p(&_deletePreview, "deletePreviewProvider");
const state::Provider<Map> pushPrefsProvider = _p(&_pushPrefs, "pushPrefsProvider");

void clearQueryCache() { appContainer->notifier(cacheEpochProvider).bump(); }

} // namespace providers

void Invalidations::invalidateCounts() { invalidateCounts(*providers::appContainer); }

void Invalidations::invalidateCounts(state::Container &container)
{
    container.invalidate(providers::meProvider);
    container.invalidate(providers::overviewProvider);
}

void Invalidations::invalidateSite(const QString &siteId) { invalidateSite(*providers::appContainer, siteId); }

void Invalidations::invalidateSite(state::Container &container, const QString &siteId)
{
    container.invalidate(providers::siteProvider(siteId));
    container.invalidate(providers::sitesProvider);
    container.invalidate(providers::overviewProvider);
}

} // namespace qm
