#include "core/auth/store.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/events.h"
#include "core/logging.h"
#include "core/secure_storage.h"
#include <engine/channel_error.h>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <stdexcept>

namespace qm {

namespace {
using namespace std::chrono_literals;

const QString kKey = QStringLiteral("qm.auth");
constexpr auto kStoredRenewalWait = 1s;

const std::shared_ptr<const AuthState> &clearedState()
{
    // One object, so that clearing twice tells nobody the second time.
    static const auto s = std::make_shared<const AuthState>(AuthState::cleared());
    return s;
}

// A text or none; any other type is a damaged entry.
std::optional<QString> storedText(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw std::runtime_error("stored session has a value of the wrong type");
    return v.toString();
}

std::optional<QJsonObject> storedMap(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    return v.isObject() ? std::optional<QJsonObject>(v.toObject()) : std::nullopt;
}

// The state of a stored entry, with status loading; a damaged entry throws.
AuthState storedState(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw std::runtime_error("stored session is not a JSON object");
    const QJsonObject o = doc.object();
    AuthState restored;
    restored.status = AuthStatus::loading;
    restored.token = storedText(o, QStringLiteral("token"));
    restored.refreshToken = storedText(o, QStringLiteral("refreshToken"));
    restored.user = storedMap(o, QStringLiteral("user"));
    restored.org = storedMap(o, QStringLiteral("org"));
    restored.orgs = models::jl(o, QStringLiteral("orgs"));
    return restored;
}

QString failureText(const std::exception &e)
{
    // Channel errors carry a code; other texts could echo stored data, so only the code.
    if (const auto *ce = dynamic_cast<const engine::ChannelError *>(&e))
        return ce->code;
    return QStringLiteral("failure");
}
} // namespace

AuthStore &AuthStore::instance()
{
    static auto *store = new AuthStore;
    return *store;
}

void AuthStore::_set(std::shared_ptr<const AuthState> state, bool persist)
{
    if (state != m_state) {
        m_state = std::move(state);
        Q_EMIT changed();
    }
    if (!persist)
        return;
    if (!m_state->refreshToken)
        _persist(std::nullopt);
    else
        _persist(m_state->toJsonText());
}

void AuthStore::_set(AuthState state, bool persist)
{
    // A reply's "org": null (read as {}) names no organisation: held as none, so that no
    // page shows an organisation without a name.
    if (state.org && state.org->isEmpty())
        state.org.reset();
    _set(std::make_shared<const AuthState>(std::move(state)), persist);
}

void AuthStore::_persist(std::optional<QByteArray> text)
{
    m_writes.enqueue(std::move(text));
    ++m_started;
    if (!m_draining)
        async::detach(_drain(), QStringLiteral("auth"));
}

QCoro::Task<> AuthStore::_drain()
{
    // One call at a time, so that the platform sees the writes in the order they were made.
    m_draining = true;
    while (!m_writes.isEmpty()) {
        const std::optional<QByteArray> text = m_writes.dequeue();
        try {
            if (text) {
                const QByteArray written = co_await _keepNewerRenewal(*text);
                co_await secure_storage::write(kKey, QString::fromUtf8(written));
                m_storedRefresh = storedState(QString::fromUtf8(written)).refreshToken;
                m_toldNotStored = false;
            } else {
                co_await secure_storage::remove(kKey);
                m_storedRefresh.reset();
            }
        } catch (const std::exception &e) {
            logging::warning(lcAuth()) << "[auth] secure storage:" << failureText(e);
            // The user would find out only at the next start; told once per sign-in.
            if (text && !m_toldNotStored) {
                m_toldNotStored = true;
                AppEvents::emit(AppEvent::sessionNotStored);
            }
        }
        ++m_done;
        Q_EMIT persisted();
    }
    m_draining = false;
}

QCoro::Task<QByteArray> AuthStore::_keepNewerRenewal(QByteArray text)
{
    // Only a write that does not renew the session itself can carry an older refresh token
    // than another program stored meanwhile; writing it would end that program's session.
    AuthState mine = storedState(QString::fromUtf8(text));
    if (!m_storedRefresh || mine.refreshToken != m_storedRefresh)
        co_return text;
    AuthState theirs;
    try {
        const std::optional<QString> current = co_await secure_storage::read(kKey);
        if (!current)
            co_return text;
        theirs = storedState(*current);
    } catch (const std::exception &) {
        co_return text;
    }
    if (!theirs.refreshToken || theirs.refreshToken->isEmpty() || theirs.refreshToken == m_storedRefresh
        || theirs.userId() != mine.userId())
        co_return text;
    // The service takes only the newer one now: this program goes on with it too.
    if (value().refreshToken == mine.refreshToken)
        _set(value().copyWith({.refreshToken = theirs.refreshToken}), false);
    co_return mine.copyWith({.refreshToken = theirs.refreshToken}).toJsonText();
}

QCoro::Task<> AuthStore::settled()
{
    const quint64 target = m_started;
    while (m_done < target)
        co_await qCoro(this, &AuthStore::persisted);
}

void AuthStore::readAhead()
{
    if (!m_readAhead)
        m_readAhead.emplace(secure_storage::read(kKey));
}

QCoro::Task<> AuthStore::hydrate()
{
    std::optional<QString> text;
    try {
        if (m_readAhead) {
            QCoro::Task<std::optional<QString>> read = std::move(*m_readAhead);
            m_readAhead.reset();
            const bool answered = read.isReady();
            text = co_await std::move(read);
            // Restored on a turn of its own even when the answer is in already: whoever
            // started the restore sees the status loading first.
            if (answered)
                co_await QCoro::sleepFor(0ms);
        } else {
            text = co_await secure_storage::read(kKey);
        }
    } catch (const std::exception &e) {
        // A locked or missing keychain says nothing about the entry: it stays for a
        // start that can read it, and this one goes on without a session.
        logging::warning(lcAuth()) << "[auth] stored session not readable:" << failureText(e);
        co_return;
    }
    if (!text)
        co_return;
    bool damaged = false;
    try {
        AuthState restored = storedState(*text);
        m_storedRefresh = restored.refreshToken;
        // The entry already holds this state.
        _set(std::move(restored), false);
    } catch (const std::exception &e) {
        logging::warning(lcAuth()) << "[auth] stored session unusable:" << failureText(e);
        damaged = true;
    }
    if (damaged) {
        _persist(std::nullopt);
        co_await settled();
    }
}

QCoro::Task<std::optional<AuthState>> AuthStore::stored()
{
    // This program's own writes first, so that what is read is not older than they are.
    co_await settled();
    try {
        const std::optional<QString> text = co_await secure_storage::read(kKey);
        if (text)
            co_return storedState(*text);
    } catch (const std::exception &e) {
        logging::warning(lcAuth()) << "[auth] stored session not readable:" << failureText(e);
    }
    co_return std::nullopt;
}

void AuthStore::adoptTokens(const AuthState &stored)
{
    // Secure storage already holds them.
    m_storedRefresh = stored.refreshToken;
    _set(value().copyWith({.token = stored.token, .refreshToken = stored.refreshToken, .org = stored.org}), false);
}

QCoro::Task<bool> AuthStore::takeStoredRenewal(QString refused)
{
    // The other program writes its tokens just after it got them: look once more a moment
    // later before giving up.
    for (int look = 0; look < 2; ++look) {
        if (look > 0)
            co_await QCoro::sleepFor(kStoredRenewalWait);
        const std::optional<AuthState> found = co_await stored();
        // Signed out, or in again, meanwhile: that stands.
        if (value().refreshToken != std::optional<QString>(refused))
            co_return false;
        if (!found || !found->refreshToken || found->refreshToken->isEmpty())
            co_return false;
        if (*found->refreshToken == refused)
            continue;
        if (found->userId() != value().userId()) {
            // Another account signed in there: this session ends here, that one stays stored.
            forget();
            AppEvents::emit(AppEvent::sessionExpired);
            co_return false;
        }
        logging::debug(lcApi()) << "[api] went on with the session renewed by another program";
        adoptTokens(*found);
        co_return true;
    }
    co_return false;
}

const state::Provider<QString> &AuthStore::organisationCell() const { return store::orgIdProvider; }

const state::Provider<bool> &AuthStore::signedInCell() const { return store::signedInProvider; }

QMetaObject::Connection AuthStore::onChange(std::function<void()> then)
{
    return connect(this, &AuthStore::changed, this, std::move(then));
}

void AuthStore::setSession(const QJsonObject &reply)
{
    m_toldNotStored = false;
    const SessionResult r(reply);
    AuthState s;
    s.status = AuthStatus::signedIn;
    s.token = r.accessToken();
    s.refreshToken = r.refreshToken();
    s.user = r.user().json();
    s.org = r.org().json();
    s.orgs = models::jl(reply, QStringLiteral("orgs"));
    _set(std::move(s));
}

void AuthStore::setTokens(QString token, QString refreshToken, std::optional<QJsonObject> org)
{
    _set(value().copyWith({.token = std::move(token), .refreshToken = std::move(refreshToken), .org = std::move(org)}));
}

void AuthStore::setAccess(QString token, QJsonObject org) { _set(value().copyWith({.token = std::move(token), .org = std::move(org)})); }

void AuthStore::setOrg(QJsonObject org) { _set(value().copyWith({.org = std::move(org)})); }

void AuthStore::setOrgs(QList<QJsonObject> orgs) { _set(value().copyWith({.orgs = std::move(orgs)})); }

void AuthStore::setUser(QJsonObject user) { _set(value().copyWith({.user = std::move(user)})); }

void AuthStore::patchUser(const QJsonObject &patch)
{
    if (!value().user)
        return;
    QJsonObject user = *value().user;
    for (auto it = patch.begin(); it != patch.end(); ++it)
        user.insert(it.key(), it.value());
    _set(value().copyWith({.user = std::move(user)}));
}

void AuthStore::setStatus(AuthStatus status) { _set(value().copyWith({.status = status}), false); }

void AuthStore::clear() { _set(clearedState()); }

void AuthStore::forget() { _set(clearedState(), false); }

AuthState AuthController::build(state::Ref &ref)
{
    AuthStore &store = AuthStore::instance();
    const QMetaObject::Connection c = QObject::connect(&store, &AuthStore::changed, &store, [this, &store] { setState(store.value()); });
    ref.onDispose([c] { QObject::disconnect(c); });
    return store.value();
}

namespace store {

const state::NotifierProvider<AuthController> authProvider({.name = QStringLiteral("authProvider")});

// Equal values tell nobody, so dependents hear only real changes.
const state::Provider<QString> orgIdProvider(
    [](state::Ref &ref) -> QString {
        const AuthState s = ref.watch(authProvider).value();
        return s.org ? OrgSummary(*s.org).id() : QStringLiteral("-");
    },
    {.name = QStringLiteral("orgIdProvider")});

const state::Provider<bool> signedInProvider([](state::Ref &ref) { return ref.watch(authProvider).value().status == AuthStatus::signedIn; },
                                             {.name = QStringLiteral("signedInProvider")});

const state::Provider<bool> canWriteProvider([](state::Ref &ref) { return ref.watch(authProvider).value().canWrite(); },
                                             {.name = QStringLiteral("canWriteProvider")});

void patchUser(const QJsonValue &reply)
{
    const QJsonObject patch = reply.toObject();
    if (!patch.isEmpty())
        AuthStore::instance().patchUser(patch);
}

} // namespace store

} // namespace qm
