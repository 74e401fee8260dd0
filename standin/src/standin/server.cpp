#include "standin/server.h"

#include "standin/downloads.h"
#include "standin/paths.h"
#include "standin/router.h"
#include "standin/routes.h"
#include "standin/state.h"
#include "standin/transmission.h"
#include "standin/views.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QTcpSocket>

#include <cstdio>

namespace qm::standin {

namespace {

QString methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    case QHttpServerRequest::Method::Connect: return QStringLiteral("CONNECT");
    case QHttpServerRequest::Method::Trace: return QStringLiteral("TRACE");
    default: return QStringLiteral("UNKNOWN");
    }
}

Request copyOf(const QHttpServerRequest &in)
{
    Request r;
    r.method = methodName(in.method());
    const QUrl url = in.url();
    // The path stays encoded so that segmentsBelow() can split it before decoding.
    r.path = url.path(QUrl::FullyEncoded);
    if (r.path.isEmpty())
        r.path = QStringLiteral("/");
    r.target = r.path;
    if (url.hasQuery())
        r.target += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    r.query = QUrlQuery(url.query(QUrl::FullyEncoded));
    for (const auto &h : in.headers()) {
        const QByteArray name = h.first.toLower();
        bool merged = false;
        for (auto &known : r.headers)
            if (known.first == name) {
                // Repeated headers become one entry: two lines with "a" and "b" give "a, b". A
                // lookup that stops at the first match therefore sees the values of both.
                known.second += ", " + h.second;
                merged = true;
            }
        if (!merged)
            r.headers.append({name, h.second});
    }
    r.body = in.body();
    return r;
}

// Segments of the path below a base, each percent-decoded once.
QStringList segmentsBelow(const QString &path, const QString &base)
{
    QStringList out;
    // Splitting comes before decoding, so an encoded slash stays inside its segment: "sites/a%2Fb"
    // gives "sites" and "a/b", not three segments.
    for (const auto &part : path.mid(base.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        out.append(QUrl::fromPercentEncoding(part.toUtf8()));
    return out;
}

// Consulted only when no route fits method and path. It lets a wrong method on an open path be
// answered with 405 rather than with a demand for a token.
bool isOpenApiPath(const QStringList &segments)
{
    static const QStringList open{"auth/login",  "auth/register", "auth/google",          "auth/apple", "auth/refresh",
                                  "auth/forgot", "auth/reset",    "auth/cancel-deletion", "config"};
    return open.contains(segments.join(QLatin1Char('/')));
}

} // namespace

Server::Server(const QString &fixturesDir, QObject *parent)
    : QAbstractHttpServer(parent), state_(std::make_unique<State>(fixturesDir)), router_(std::make_unique<Router>())
{
    // The zero point for the times in the log; reset() does not move it.
    startedMs_ = QDateTime::currentMSecsSinceEpoch();
    routes::addAuth(*router_, *state_);
    routes::addAccount(*router_, *state_);
    routes::addOrg(*router_, *state_);
    routes::addSites(*router_, *state_);
    // The delay is passed by reference to the member that the "stream-delay" control request
    // reports, not as a fixed number.
    routes::addAssistant(*router_, *state_, streamStepDelayMs_);
}

Server::~Server() = default;

QString Server::defaultFixturesDir() { return QStringLiteral(QM_STANDIN_FIXTURES_DIR); }

quint16 Server::listen(quint16 port)
{
    // Listens on the loopback address only. Port 0 lets the system choose a free one, and the
    // returned port is 0 when listening failed.
    port_ = QAbstractHttpServer::listen(QHostAddress::LocalHost, port);
    return port_;
}

QString Server::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

QString Server::apiBase() const { return origin() + paths::apiBase; }

QString Server::fixturesError() const { return state_->loadError(); }

void Server::script(const Script &s) { scripts_.append(s); }

void Server::clearScripts() { scripts_.clear(); }

QList<LoggedRequest> Server::requests(const QString &path, const QString &method) const
{
    // Uses a Script as the filter, so log queries follow the same path rules as scripts: "sites"
    // finds requests with whatever query, "sites?page=2" only that one. An empty method matches
    // all methods.
    Script probe;
    probe.path = path;
    probe.method = method.toUpper();
    QList<LoggedRequest> out;
    for (const auto &entry : log_) {
        Request r;
        r.method = entry.method;
        r.target = entry.path;
        // The log keeps only the full target, so the query is cut off again for the comparison by
        // path.
        r.path = entry.path.section(QLatin1Char('?'), 0, 0);
        if (probe.matches(r))
            out.append(entry);
    }
    return out;
}

void Server::reset()
{
    state_->reset();
    scripts_.clear();
    log_.clear();
    // Replies still held are let go as well, otherwise their clients would go on waiting after the
    // reset.
    releaseHeld();
}

void Server::releaseHeld()
{
    // The list is emptied before the first release, so that whatever a release sets off cannot
    // change the list being walked. The pointers turn null when a Transmission is deleted, for
    // instance after its client has gone.
    const auto held = std::exchange(held_, {});
    for (const QPointer<Transmission> &t : held)
        if (t)
            t->release();
}

void Server::expireAccessTokens() { state_->tokens.expireAccess(); }

void Server::setConfig(const QJsonObject &config)
{
    state_->config = config;
    state_->touch();
}

QJsonObject Server::config() const { return state_->config; }

void Server::setLatestOverride(const QJsonObject &keys) { state_->latestOverride = keys; }

QJsonObject Server::addNotification(const QString &orgId, const QJsonObject &notification)
{
    QJsonObject n = notification;
    // Missing fields are filled in, given ones are kept, so a test can choose its own id and time
    // or add a notification already read.
    if (!n.contains("id"))
        n.insert("id", state_->newId(QStringLiteral("ntf")));
    if (!n.contains("createdAt"))
        n.insert("createdAt", state_->now());
    if (!n.contains("readAt"))
        n.insert("readAt", QJsonValue::Null);
    state_->notifications[orgId].prepend(n);
    state_->touch();
    return n;
}

// Adds organisations and makes the account a member of each, going through the plans and roles in
// turn, so that four in a row cover them all. An unknown e-mail address adds nothing and gives an
// empty list.
QStringList Server::addOrgs(const QString &email, int count)
{
    QJsonObject *a = state_->accountByEmail(email);
    if (!a)
        return {};
    static const char *const plans[] = {"free", "pro", "agency", "enterprise"};
    static const char *const roles[] = {"member", "admin", "viewer", "owner"};
    QJsonArray memberships = a->value("memberships").toArray();
    QStringList ids;
    for (int i = 0; i < count; ++i) {
        // Numbers continue from the organisations already there: with two present, the first new
        // id is "org_many_003". The zeros keep the ids in order when sorted as text, up to 999.
        const QString n = QString::number(state_->orgs.size() + 1).rightJustified(3, QLatin1Char('0'));
        const QString id = QStringLiteral("org_many_") + n;
        state_->orgs.append(QJsonObject{{"id", id}, {"name", QStringLiteral("Kuruluş %1").arg(n)}, {"plan", plans[i % 4]}});
        memberships.append(QJsonObject{{"orgId", id}, {"role", roles[i % 4]}});
        ids << id;
    }
    // The memberships were taken out as a copy, so the extended list has to be written back.
    a->insert("memberships", memberships);
    state_->touch();
    return ids;
}

// Opens a session without a password. An unknown address gives empty tokens, which the "sign-in"
// control request turns into a 404; an empty orgId selects the account's first organisation.
Server::Tokens Server::signInDirectly(const QString &email, const QString &orgId)
{
    const auto *a = state_->accountByEmail(email);
    if (!a)
        return {};
    const QString accountId = a->value("id").toString();
    const QString org = orgId.isEmpty() ? state_->firstOrgOf(accountId) : orgId;
    auto &session = state_->tokens.open(accountId, org, {{"platform", "windows"}, {"name", "test"}}, state_->now());
    return {state_->tokens.issueAccess(session.id, org), session.refreshToken, org};
}

bool Server::handleRequest(const QHttpServerRequest &in, QTcpSocket *socket)
{
    const Request request = copyOf(in);
    const bool close = request.header("connection").toLower() == "close";

    // Comes before the scripts and the log, so a script cannot catch a control request, and these
    // requests do not appear among those a test counts.
    if (request.path.startsWith(paths::controlBase)) {
        Reply reply = answerControl(request);
        if (echo_)
            std::fprintf(stderr, "[standin] %s %s -> %d (control)\n", qPrintable(request.method), qPrintable(request.target), reply.status);
        Transmission::start(socket, std::move(reply), {}, close);
        return true;
    }

    Transmission::Shaping shaping;
    Reply reply;
    bool scripted = false;
    bool distinct = false;
    // At most one script applies to a request: the oldest that matches. Scripts for the same path
    // therefore work as a queue, each used up before the next one answers.
    for (int i = 0; i < scripts_.size(); ++i) {
        Script &s = scripts_[i];
        if (!s.matches(request))
            continue;
        // Everything needed is copied out of the script here, because it may be removed below
        // while the reply is still to be sent.
        shaping = {s.delayMs, s.cutAfter, s.drop, s.held, s.stall, s.heldChunk};
        distinct = s.distinct;
        // With a status the script replaces the answer and no handler runs, so the state does not
        // change. With status 0 only the sending is shaped and the normal answer is still
        // produced.
        if (s.status > 0) {
            reply = Reply::raw(s.status, s.body, s.contentType);
            reply.headers = s.headers;
            reply.streamed = !s.chunks.isEmpty();
            for (const auto &chunk : std::as_const(s.chunks))
                reply.chunks.append({s.chunkDelayMs, chunk});
            scripted = true;
        }
        // With times at 2, the first request leaves 1 and the second removes the script. Values of
        // 0 or less are not counted down, so such a script stays until cleared. After the removal
        // s no longer refers to this script, so the loop must end here.
        if (s.times > 0 && --s.times == 0)
            scripts_.removeAt(i);
        break;
    }
    // A dropped or stalled request is not carried out and is logged with status 0, even if the
    // script has a status.
    const bool unanswered = shaping.drop || shaping.stall;
    if (!scripted && !unanswered)
        reply = answer(request);
    // Reopens the object to append the serial: {"ok":true} becomes
    // {"ok":true,"served":"0000000001"}. An empty object gets no comma. Padding to ten digits
    // keeps the length equal between answers, and streamed bodies or those not ending in a brace
    // stay as they are.
    if (distinct && !reply.streamed && reply.body.endsWith('}')) {
        reply.body.chop(1);
        reply.body += reply.body.trimmed() == "{" ? "" : ",";
        reply.body += "\"served\":\"" + QByteArray::number(++served_).rightJustified(10, '0') + "\"}";
    }
    reply.headOnly = request.method == QLatin1String("HEAD");
    // Logged before sending starts, so a test can see that a held request has arrived while its
    // reply is still waiting.
    record(request, unanswered ? 0 : reply.status);
    Transmission *t = Transmission::start(socket, std::move(reply), shaping, close);
    // Remembered for releaseHeld(), both for replies held as a whole and for streams that stop
    // before one chunk.
    if (shaping.held || shaping.heldChunk >= 0)
        held_.append(t);
    return true;
}

void Server::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    Transmission::start(socket, Reply::error(404, QStringLiteral("not_found"), QStringLiteral("Not found.")), {}, false);
}

void Server::record(const Request &request, int status)
{
    LoggedRequest entry;
    entry.method = request.method;
    entry.path = request.target;
    entry.headers = request.headers;
    entry.body = request.body;
    entry.status = status;
    entry.atMs = QDateTime::currentMSecsSinceEpoch() - startedMs_;
    // Makes room before appending, so the log holds at most 20000 entries and loses the oldest
    // first.
    if (log_.size() >= 20000) // a demo left running for days keeps the latest only
        log_.removeFirst();
    log_.append(entry);
    if (echo_) {
        std::fprintf(stderr, "[standin] %s %s -> %d\n", qPrintable(request.method), qPrintable(request.target), status);
        std::fflush(stderr);
    }
    emit requestLogged(entry);
}

Reply Server::answer(const Request &request)
{
    if (request.path.startsWith(paths::apiBase))
        return answerApi(request);
    // The slash in the second test keeps out longer names such as "/api/mcpx".
    if (request.path == QLatin1String("/api/mcp") || request.path.startsWith(QLatin1String("/api/mcp/")))
        return Reply::json(200, QJsonObject{{"ok", true}, {"name", "quillmor-mcp"}, {"version", "1.0.0"}, {"transport", "http"}});
    if (request.path.startsWith(paths::downloadsBase))
        return downloads::serve(request, *state_, port_);
    if (request.path == QLatin1String("/"))
        return Reply::json(200, QJsonObject{{"ok", true}, {"service", "quillmor-standin"}});
    return Reply::notFound(request);
}

Reply Server::answerApi(const Request &request)
{
    const QStringList segments = segmentsBelow(request.path, paths::apiBase);
    const auto match = router_->find(request.method, segments);

    Principal who;
    const QByteArray auth = request.header("authorization");
    // The scheme must be written exactly like this; its seven characters are cut off to get the
    // token. Another scheme is treated like a missing token.
    if (auth.startsWith("Bearer ")) {
        const QString token = QString::fromLatin1(auth.mid(7).trimmed());
        if (const auto *access = state_->tokens.access(token)) {
            // A token counts only while its session exists; otherwise who stays empty and the
            // request is refused as unauthorized. The role is looked up for each request and not
            // taken from the token.
            if (auto *session = state_->tokens.session(access->sessionId)) {
                who.accountId = session->accountId;
                who.orgId = access->orgId;
                who.sessionId = session->id;
                who.role = state_->roleOf(session->accountId, access->orgId);
                who.accessToken = token;
                session->lastUsedAt = state_->now();
            }
        }
    }

    const bool open = match.handler ? match.access == Access::open : isOpenApiPath(segments);
    // Comes before the check for an unknown path, so without a valid token such a path gives 401,
    // and 404 or 405 only with one.
    if (!open && who.accountId.isEmpty())
        return Reply::unauthorized(request);
    if (!match.handler) {
        if (match.pathKnown)
            return Reply::error(405, QStringLiteral("method_not_allowed"),
                                request.text("Bu yöntem desteklenmiyor.", "This method is not supported."));
        return Reply::notFound(request);
    }
    if (match.access == Access::writer && !who.canWrite())
        return Reply::forbidden(request);

    // Goes by the method alone and happens before the handler runs, so it also applies to requests
    // the handler then refuses.
    if (request.method != QLatin1String("GET"))
        state_->touch();
    Call call{request, match.params, who};
    return (*match.handler)(call);
}

Reply Server::answerControl(const Request &request)
{
    const QString what = request.path.mid(paths::controlBase.size());
    const QString m = request.method;
    const auto body = QJsonDocument::fromJson(request.body);

    if (what == QLatin1String("script") && m == QLatin1String("POST")) {
        // Takes one script or a list of them; a list is added in its order, which is also the
        // order in which the scripts are tried.
        const QJsonArray list = body.isArray() ? body.array() : QJsonArray{body.object()};
        for (const auto &v : list)
            script(Script::fromJson(v.toObject()));
        return Reply::ok(QJsonObject{{"scripts", scripts_.size()}});
    }
    if (what == QLatin1String("script") && m == QLatin1String("DELETE")) {
        clearScripts();
        return Reply::ok();
    }
    if (what == QLatin1String("log") && m == QLatin1String("GET")) {
        // Decoded fully so that a path with a query can be passed as one value: "sites%3Fpage=2"
        // arrives as "sites?page=2" and then matches that query only.
        const QString path = request.query.queryItemValue("path", QUrl::FullyDecoded);
        const QString method = request.query.queryItemValue("method", QUrl::FullyDecoded);
        QJsonArray out;
        // Without a path the whole log is walked and the method is filtered here. An empty path
        // cannot go to requests(), where it would mean the REST base itself.
        for (const auto &entry : path.isEmpty() ? log_ : requests(path, method))
            if (method.isEmpty() || entry.method == method.toUpper())
                out.append(entry.toJson());
        return Reply::ok(out);
    }
    if (what == QLatin1String("log") && m == QLatin1String("DELETE")) {
        clearLog();
        return Reply::ok();
    }
    if (what == QLatin1String("reset") && m == QLatin1String("POST")) {
        reset();
        return Reply::ok();
    }
    if (what == QLatin1String("expire-tokens") && m == QLatin1String("POST")) {
        expireAccessTokens();
        return Reply::ok();
    }
    if (what == QLatin1String("config") && m == QLatin1String("PUT")) {
        setConfig(body.object());
        return Reply::ok(config());
    }
    if (what == QLatin1String("config") && m == QLatin1String("GET"))
        return Reply::ok(config());
    if (what == QLatin1String("latest") && m == QLatin1String("PUT")) {
        setLatestOverride(body.object());
        return Reply::ok(body.object());
    }
    if (what == QLatin1String("notifications") && m == QLatin1String("POST")) {
        auto n = body.object();
        // take() also removes the key, so "orgId" only selects the list and is not stored in the
        // notification. Without it the first organisation gets the notification.
        QString orgId = n.take("orgId").toString();
        if (orgId.isEmpty() && !state_->orgs.isEmpty())
            orgId = state_->orgs.first().value("id").toString();
        return Reply::ok(addNotification(orgId, n));
    }
    if (what == QLatin1String("stream-delay") && m == QLatin1String("POST")) {
        setStreamStepDelay(body.object().value("ms").toInt());
        return Reply::ok(QJsonObject{{"ms", streamStepDelayMs_}});
    }
    if (what == QLatin1String("sign-in") && m == QLatin1String("POST")) {
        const auto t = signInDirectly(body.object().value("email").toString(), body.object().value("orgId").toString());
        if (t.accessToken.isEmpty())
            return Reply::notFound(request);
        return Reply::ok(QJsonObject{{"accessToken", t.accessToken}, {"refreshToken", t.refreshToken}, {"orgId", t.orgId}});
    }
    return Reply::notFound(request);
}

} // namespace qm::standin
