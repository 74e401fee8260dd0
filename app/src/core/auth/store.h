#pragma once
#include "core/api/api_session.h"
#include "core/auth/auth_state.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QQueue>
#include <memory>
#include <optional>

namespace qm {

// The one holder of the session for the process. Every change replaces the held state
// and tells the listeners at once; most changes are also written to secure storage under
// "qm.auth", in the order they were made, without the caller waiting for it. It is the
// session the run's API client sends its requests for.
class AuthStore : public QObject, public api::Session {
    Q_OBJECT
public:
    static AuthStore &instance();

    const AuthState &value() const { return *m_state; }

    // Restores the stored session with status loading. A missing entry changes nothing;
    // a damaged or unreadable one is deleted.
    QCoro::Task<> hydrate();
    // Asks secure storage for the entry that the next hydrate() restores, so that the bus
    // and the keyring answer while the rest of the start-up runs.
    void readAhead();

    // The session as secure storage holds it now (another program on the same stored
    // session may have renewed it since); none when there is no entry, or it is
    // unreadable or damaged. Waits for this program's own writes first.
    QCoro::Task<std::optional<AuthState>> stored();
    // Goes on with the tokens (and their organisation) of `stored`, which secure storage
    // already holds: nothing is written.
    void adoptTokens(const AuthState &stored);

    // api::Session
    std::optional<QString> accessToken() const override { return m_state->token; }
    std::optional<QString> refreshToken() const override { return m_state->refreshToken; }
    QCoro::Task<bool> takeStoredRenewal(QString refused) override;
    const state::Provider<QString> &organisationCell() const override;
    const state::Provider<bool> &signedInCell() const override;
    bool restoring() const override { return m_state->status == AuthStatus::loading; }
    bool signedIn() const override { return m_state->status == AuthStatus::signedIn; }
    QMetaObject::Connection onChange(std::function<void()> then) override;

    // From a session reply: "accessToken", "refreshToken", "user", "org", "orgs".
    void setSession(const QJsonObject &reply);
    void setTokens(QString token, QString refreshToken, std::optional<QJsonObject> org) override;
    void setAccess(QString token, QJsonObject org);
    void setOrg(QJsonObject org);
    void setOrgs(QList<QJsonObject> orgs);
    void setUser(QJsonObject user);
    void patchUser(const QJsonObject &patch);
    void setStatus(AuthStatus status); // not persisted
    void clear() override;
    // The cleared state, leaving secure storage as it is: it holds another session.
    void forget();

    // Resolves once every write started so far has reached secure storage (or failed).
    QCoro::Task<> settled();

Q_SIGNALS:
    void changed();
    void persisted();

private:
    AuthStore() = default;
    void _set(std::shared_ptr<const AuthState> state, bool persist = true);
    void _set(AuthState state, bool persist = true);
    // none deletes the entry.
    void _persist(std::optional<QByteArray> text);
    QCoro::Task<> _drain();
    QCoro::Task<QByteArray> _keepNewerRenewal(QByteArray text);

    std::shared_ptr<const AuthState> m_state = std::make_shared<const AuthState>(AuthState::initial());
    QQueue<std::optional<QByteArray>> m_writes;
    bool m_draining = false;
    quint64 m_started = 0;
    quint64 m_done = 0;
    bool m_toldNotStored = false;
    // The refresh token that this program and secure storage last had in common (read,
    // written or taken over); another program on the same stored session may renew it.
    std::optional<QString> m_storedRefresh;
    std::optional<QCoro::Task<std::optional<QString>>> m_readAhead;
};

// Mirrors the store for the state container: starts with the store's state and follows
// every change of it until the cell is disposed.
class AuthController : public state::Notifier<AuthState> {
protected:
    AuthState build(state::Ref &ref) override;
};

namespace store {
// The session state (not auto-disposing, like the three below).
extern const state::NotifierProvider<AuthController> authProvider;
// The current organisation's "id" ("" when it has none), "-" without an organisation.
extern const state::Provider<QString> orgIdProvider;
extern const state::Provider<bool> signedInProvider;
extern const state::Provider<bool> canWriteProvider;

// The signed-in user takes the entries of the reply's map: how a screen keeps what the
// service changed (a reply that is not a map, or no user signed in, changes nothing).
void patchUser(const QJsonValue &reply);
} // namespace store

} // namespace qm
