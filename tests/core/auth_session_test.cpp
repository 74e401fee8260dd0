// The authentication store over an in-memory secure-storage channel, its cells, the
// start-up restore and the session operations against the stand-in service.
#include "test_main.h"
#include "core/api/client.h"
#include "core/api/providers.h"
#include "core/auth/biometric.h"
#include "core/auth/session.h"
#include "core/i18n.h"
#include "core/prefs.h"
#include "core/push/push.h"
#include "demo_account.h"
#include "service_fixture.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

using qm::AuthStatus;
using qm::AuthStore;
namespace store = qm::store;
namespace session = qm::session;

namespace {

// The reply most tests hand to setSession. Its "orgs" list holds three entries, of which the text
// "stray" is no organisation, so a stored list of two shows that such entries are dropped. The
// role "owner" is one that may write.
QJsonObject sessionReply()
{
    return QJsonObject{{"accessToken", "A1"},
                       {"refreshToken", "R1"},
                       {"user", QJsonObject{{"email", qmtest::kEmail}, {"name", "Deniz"}}},
                       {"org", QJsonObject{{"id", "org_anatolia"}, {"role", "owner"}}},
                       {"orgs", QJsonArray{QJsonObject{{"id", "org_anatolia"}}, "stray", QJsonObject{{"id", "org_bosphorus"}}}}};
}

// Scripts one POST answer with status 200 whatever the body holds, so a failure seen by the caller
// comes from the body alone and not from the status.
qm::standin::Script replyOf(const QString &path, QByteArray body)
{
    qm::standin::Script s;
    s.path = path;
    s.method = QStringLiteral("POST");
    s.status = 200;
    // The type follows the first character only: a JSON text cut short in the middle is still sent
    // as JSON, while HTML and an empty body go out as text/html. This must run before the body is
    // moved away on the next line.
    s.contentType = body.startsWith('{') ? "application/json" : "text/html";
    s.body = std::move(body);
    return s;
}

} // namespace

// All tests share one service fixture and the single AuthStore instance. Many begin by assuming
// that nobody is signed in and that the storage log is empty, so they depend on the reset in
// init() and not on the test that ran before.
class AuthSessionTest : public QObject {
    Q_OBJECT
    qmtest::ServiceFixture fx;
    // Holds the ini file behind qm::Prefs, so values the tests write, such as the push token,
    // never land in the settings of whoever runs them. The directory is removed together with the
    // test object.
    QTemporaryDir prefsDir;

private Q_SLOTS:
    // Qt Test calls this once, before the first test. The service and the preferences file then
    // stay up for the whole run, so preferences written by one test can still be there in the
    // next.
    void initTestCase()
    {
        fx.start();
        qm::Prefs::initWith(std::make_unique<QSettings>(prefsDir.filePath("prefs.ini"), QSettings::IniFormat));
    }
    // Qt Test calls init() before each test and also before each row of a data-driven test, so
    // rows cannot inherit a session from one another.
    void init() { fx.reset(); }

    void aSessionIsStoredWithoutItsStatusAndClearingDeletesIt()
    {
        AuthStore &s = AuthStore::instance();
        s.setSession(sessionReply());
        // setSession returns before the write has ended. Waiting for settled() makes sure that the
        // entry is there when it is looked at.
        qmtest::wait(s.settled());
        const QString stored = fx.storage.entries.value("qm.auth");
        // Compares the raw text because the order of the keys is part of the check: a parsed
        // QJsonObject sorts its keys and would hide it. The reply's "accessToken" is kept under
        // the name "token".
        QVERIFY(stored.startsWith("{\"token\":\"A1\",\"refreshToken\":\"R1\",\"user\":"));
        const QJsonObject o = QJsonDocument::fromJson(stored.toUtf8()).object();
        // keys() comes back sorted, hence the alphabetical list. Comparing the whole list proves
        // that no "status" key was written.
        QCOMPARE(o.keys(), (QStringList{"org", "orgs", "refreshToken", "token", "user"}));
        QCOMPARE(o.value("orgs").toArray().size(), 2);

        int told = 0;
        QObject context;
        // The store outlives this test, so the connection is tied to the local context object.
        // Without it, a later change would call the lambda after its counter is gone.
        QObject::connect(&s, &AuthStore::changed, &context, [&] { ++told; });
        s.clear();
        // The second call finds nothing left to clear and must not tell the listeners again, so
        // the count stays at 1.
        s.clear();
        QCOMPARE(told, 1);
        qmtest::wait(s.settled());
        QVERIFY(!fx.storage.entries.contains("qm.auth"));
        QCOMPARE(fx.storage.log.last(), QStringLiteral("delete qm.auth"));
    }

    // Makes six changes in one go without waiting between them, then compares what reached the
    // storage and in which order.
    void writesReachStorageInTheOrderTheyWereMade()
    {
        AuthStore &s = AuthStore::instance();
        // Slow storage lets the changes below pile up behind the first write. With instant
        // answers, writes that overtake each other could go unnoticed.
        fx.storage.delayMs = 30;
        s.setSession(sessionReply());
        s.setOrg(QJsonObject{{"id", "org_bosphorus"}});
        s.clear();
        s.setSession(sessionReply());
        s.setUser(QJsonObject{{"email", "last@quillmor.example"}});
        s.setStatus(AuthStatus::signedOut); // not persisted
        qmtest::wait(s.settled());
        // A change that keeps the refresh token looks at the stored one first (below).
        QStringList writes = fx.storage.log;
        writes.removeAll(QStringLiteral("read qm.auth"));
        // Six calls give five writes: session, organisation, deletion, session, user. The status
        // change adds none. The indices below count in that list, so the organisation is at 1 and
        // the deletion at 2.
        QCOMPARE(writes.size(), 5);
        QVERIFY(writes[1].contains("org_bosphorus"));
        QCOMPARE(writes[2], QStringLiteral("delete qm.auth"));
        // The entry must end up as the last stored change left it. A deletion or an older session
        // arriving late would leave other text here.
        QVERIFY(fx.storage.entries.value("qm.auth").contains("last@quillmor.example"));
    }

    // Two programs on one stored session: a change that keeps this program's refresh token
    // (here the organisation) keeps the newer one that the other program stored meanwhile,
    // and this program goes on with it; the service takes only the newer one.
    void aChangeKeepsTheRefreshTokenAnotherProgramStoredSince()
    {
        AuthStore &s = AuthStore::instance();
        s.setSession(sessionReply());
        qmtest::wait(s.settled());
        // Builds what the other program would have stored: the same session with A2 and R2. It
        // goes straight into the storage entries, so this program's store still holds A1 and R1 in
        // memory.
        const qm::AuthState renewed = s.value().copyWith({.token = QStringLiteral("A2"), .refreshToken = QStringLiteral("R2")});
        fx.storage.entries.insert("qm.auth", QString::fromUtf8(renewed.toJsonText()));
        s.setOrg(QJsonObject{{"id", "org_bosphorus"}});
        qmtest::wait(s.settled());
        // The tokens are merged one by one. Memory had A1 and R1, the entry had A2 and R2, and
        // after the change both hold A1 and R2 together with the new organisation.
        QCOMPARE(*s.value().refreshToken, QStringLiteral("R2"));
        QCOMPARE(*s.value().token, QStringLiteral("A1")); // its own access token still works
        // A lambda and not a value, so each check parses the entry as it is at that moment,
        // including after the second write further down.
        const auto stored = [&] { return QJsonDocument::fromJson(fx.storage.entries.value("qm.auth").toUtf8()).object(); };
        QCOMPARE(stored().value("refreshToken").toString(), QStringLiteral("R2"));
        QCOMPARE(stored().value("token").toString(), QStringLiteral("A1"));
        QCOMPARE(stored().value("org").toObject().value("id").toString(), QStringLiteral("org_bosphorus"));
        // Nothing renewed elsewhere since: the next change is written as it is.
        s.patchUser(QJsonObject{{"name", "Derya"}});
        qmtest::wait(s.settled());
        QCOMPARE(stored().value("user").toObject().value("name").toString(), QStringLiteral("Derya"));
        QCOMPARE(stored().value("refreshToken").toString(), QStringLiteral("R2"));
    }

    // A refusing storage must neither make settled() throw or hang nor undo the sign-in: the
    // session goes on in memory.
    void storageFailuresReachNobody()
    {
        fx.storage.failWith = QStringLiteral("unavailable");
        AuthStore::instance().setSession(sessionReply());
        qmtest::wait(AuthStore::instance().settled());
        QCOMPARE(AuthStore::instance().value().status, AuthStatus::signedIn);
    }

    void patchUserKeepsOtherKeysAndNeedsAUser()
    {
        AuthStore &s = AuthStore::instance();
        // Without a user there is nothing to patch, and the call must not create a user that has
        // only a name.
        s.patchUser(QJsonObject{{"name", "X"}});
        QVERIFY(!s.value().user);
        s.setSession(sessionReply());
        s.patchUser(QJsonObject{{"name", "Ece"}, {"emailVerified", true}});
        // The patch is a merge. "name" is replaced, "emailVerified" is added and "email", which
        // the patch does not mention, stays.
        QCOMPARE(*s.value().user, (QJsonObject{{"email", qmtest::kEmail}, {"name", "Ece"}, {"emailVerified", true}}));
    }

    // A screen keeps a reply through store::patchUser: only a map with entries changes the
    // user (and tells the listeners, and is written); any other reply leaves all as it was.
    void aReplyPatchesTheUserOnlyAsAMap_data()
    {
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<QString>("name"); // the user's name after it
        QTest::newRow("map") << QJsonValue(QJsonObject{{"name", "Ece"}}) << "Ece";
        QTest::newRow("empty map") << QJsonValue(QJsonObject()) << "Deniz";
        // The list contains a map that would be a valid patch by itself. It must still be ignored,
        // because the reply as a whole is not a map.
        QTest::newRow("list") << QJsonValue(QJsonArray{QJsonObject{{"name", "Ece"}}}) << "Deniz";
        QTest::newRow("text") << QJsonValue("Ece") << "Deniz";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "Deniz";
    }
    void aReplyPatchesTheUserOnlyAsAMap()
    {
        QFETCH(QJsonValue, reply);
        QFETCH(QString, name);
        AuthStore &s = AuthStore::instance();
        store::patchUser(reply);
        QVERIFY(!s.value().user); // nobody signed in: nothing to patch
        s.setSession(sessionReply());
        // The sign-in's own write has to be finished before the entry is copied, or it would look
        // like a change made by the patch.
        qmtest::wait(s.settled());
        const QString stored = fx.storage.entries.value("qm.auth");
        int changes = 0;
        // Connected only after the sign-in, so its signal is not counted, and disconnected right
        // after the patch because the lambda refers to a local counter.
        const auto c = connect(&s, &AuthStore::changed, this, [&changes] { ++changes; });
        store::patchUser(reply);
        disconnect(c);
        qmtest::wait(s.settled());
        QCOMPARE(*s.value().user, (QJsonObject{{"email", qmtest::kEmail}, {"name", name}}));
        // "Deniz" is the name in sessionReply(), so a row that expects any other name is one that
        // patches. From this follow both the number of signals, 1 or 0, and whether the stored
        // text may differ.
        const bool patched = name != QLatin1String("Deniz");
        QCOMPARE(changes, patched ? 1 : 0);
        QCOMPARE(fx.storage.entries.value("qm.auth") != stored, patched);
    }

    void cellsMirrorTheStoreAndTellOnlyChanges()
    {
        AuthStore &s = AuthStore::instance();
        int orgChanges = 0, writeChanges = 0;
        auto orgSub = qmtest::app().listen(store::orgIdProvider, [&](const auto &) { ++orgChanges; });
        auto writeSub = qmtest::app().listen(store::canWriteProvider, [&](const auto &) { ++writeChanges; });
        // The id cell has two ways of showing nothing: "-" when there is no organisation at all,
        // and an empty text when there is one without an id, as checked near the end.
        QCOMPARE(qmtest::app().read(store::orgIdProvider).value(), QStringLiteral("-"));
        QCOMPARE(qmtest::app().read(store::signedInProvider).value(), false);

        s.setSession(sessionReply());
        QCOMPARE(qmtest::app().read(store::orgIdProvider).value(), QStringLiteral("org_anatolia"));
        QCOMPARE(qmtest::app().read(store::signedInProvider).value(), true);
        QCOMPARE(qmtest::app().read(store::canWriteProvider).value(), true);
        QCOMPARE(qmtest::app().read(store::authProvider).value().token, std::optional<QString>("A1"));
        // One setSession changes token, user and organisation together, yet each listener is told
        // once.
        QCOMPARE(orgChanges, 1);
        QCOMPARE(writeChanges, 1);

        // The store itself changes here, but the organisation id and the right to write come out
        // the same, so the cells that hold them must stay quiet.
        s.setUser(QJsonObject{{"email", "other@quillmor.example"}}); // same organisation, same role
        QCOMPARE(orgChanges, 1);
        QCOMPARE(writeChanges, 1);

        // Two edge cases at once: an organisation without an id, and a role written "Owner". Roles
        // are compared with their case, so this one may not write although "owner" may.
        s.setOrg(QJsonObject{{"name", "No id"}, {"role", "Owner"}});
        QCOMPARE(qmtest::app().read(store::orgIdProvider).value(), QString());
        QCOMPARE(qmtest::app().read(store::canWriteProvider).value(), false);
        QCOMPARE(orgChanges, 2);
        QCOMPARE(writeChanges, 2);
    }

    // "org": null, or no "org", in a reply is read as {}: the store holds no organisation
    // then, whichever way it came in, and stores null.
    void anEmptyOrganisationIsNone_data()
    {
        // Names the route by which the empty organisation enters the store. The test body branches
        // on this text, and anything it does not know is treated as a restore.
        QTest::addColumn<QString>("how");
        QTest::newRow("sign-in with org null") << "session";
        QTest::newRow("switch reply without org") << "access";
        QTest::newRow("set to {}") << "org";
        QTest::newRow("stored {}") << "restore";
    }
    void anEmptyOrganisationIsNone()
    {
        QFETCH(QString, how);
        AuthStore &s = AuthStore::instance();
        QJsonObject reply = sessionReply();
        if (how == "session") {
            reply.insert("org", QJsonValue::Null);
            s.setSession(reply);
        } else if (how == "access") {
            // Starts from a full session, so the empty organisation has to remove one that is
            // already there. The "org" route below does the same.
            s.setSession(reply);
            s.setAccess("A2", QJsonObject());
        } else if (how == "org") {
            s.setSession(reply);
            s.setOrg(QJsonObject());
        } else {
            // Token, refresh token and user are all present, so the empty "org" is the one unusual
            // thing about this entry.
            fx.storage.entries.insert("qm.auth", R"({"token":"A","refreshToken":"R","user":{"email":"x"},"org":{},"orgs":[]})");
            qmtest::wait(s.hydrate());
        }
        QVERIFY(!s.value().org);
        QCOMPARE(qmtest::app().read(store::orgIdProvider).value(), QStringLiteral("-"));
        QVERIFY(!s.value().canWrite());
        qmtest::wait(s.settled());
        // A restore only reads, so its entry still says {} and is left out. For the others
        // isNull() is true only for a written null: a missing key gives undefined, which does not
        // count as null.
        if (how != "restore")
            QVERIFY(QJsonDocument::fromJson(fx.storage.entries.value("qm.auth").toUtf8()).object().value("org").isNull());
    }

    void canWriteRoles_data()
    {
        QTest::addColumn<QJsonValue>("role");
        QTest::addColumn<bool>("canWrite");
        QTest::newRow("owner") << QJsonValue("owner") << true;
        QTest::newRow("admin") << QJsonValue("admin") << true;
        QTest::newRow("member") << QJsonValue("member") << true;
        QTest::newRow("viewer") << QJsonValue("viewer") << false;
        QTest::newRow("empty") << QJsonValue("") << false;
        // Undefined stands for a missing "role" key, and the test then leaves the key out when it
        // builds the organisation.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void canWriteRoles()
    {
        QFETCH(QJsonValue, role);
        QFETCH(bool, canWrite);
        QJsonObject org{{"id", "o"}};
        if (!role.isUndefined())
            org.insert("role", role);
        // No session is set first. The role of the organisation alone decides canWrite(), and
        // clearing the store, which drops the organisation, takes the right away again.
        AuthStore::instance().setOrg(org);
        QCOMPARE(AuthStore::instance().value().canWrite(), canWrite);
        AuthStore::instance().clear();
        QVERIFY(!AuthStore::instance().value().canWrite());
    }

    void restoreAStoredSession_data()
    {
        QTest::addColumn<bool>("readAhead");
        QTest::newRow("read by the restore") << false;
        // As the program starts: the answer is in before the restore begins.
        QTest::newRow("read ahead") << true;
    }
    // Follows a start with a stored session: the entry is read, the status goes from loading to
    // signed in, and the user is fetched afterwards without holding up the restore.
    void restoreAStoredSession()
    {
        QFETCH(bool, readAhead);
        AuthStore &s = AuthStore::instance();
        // Takes tokens from the service itself, so that the later "me" request carries one the
        // service knows.
        const auto tokens = fx.server->signInDirectly(qmtest::kEmail);
        fx.storage.entries.insert("qm.auth",
                                  QString::fromUtf8(QJsonDocument(QJsonObject{{"token", tokens.accessToken},
                                                                              {"refreshToken", tokens.refreshToken},
                                                                              {"user", QJsonObject{{"email", qmtest::kEmail}}},
                                                                              {"org", QJsonObject{{"id", tokens.orgId}}},
                                                                              {"orgs", QJsonArray{QJsonObject{{"id", tokens.orgId}}, 7}}})
                                                        .toJson()));
        // Both delays keep the steps apart. Storage takes a while, so loading can be observed, and
        // "me" answers later still, so the restore is seen to finish without it.
        fx.storage.delayMs = 50;
        fx.server->script(qm::standin::Script::delayed(QStringLiteral("me"), 300));
        s.setStatus(AuthStatus::loading);
        if (readAhead) {
            s.readAhead();
            // Waits until the early read is in the log before the restore begins. The row would
            // otherwise show the same case as the one without reading ahead.
            QTRY_COMPARE(fx.storage.log, QStringList{"read qm.auth"});
            qmtest::settle();
        }
        QList<AuthStatus> seen;
        QObject context;
        // Connected after the status was set to loading, so the list starts with what the restore
        // itself causes.
        QObject::connect(&s, &AuthStore::changed, &context, [&] { seen << s.value().status; });

        auto boot = session::bootstrapSession();
        // Looked at before waiting for the restore, which must not have changed the status by the
        // time the call returns.
        QCOMPARE(s.value().status, AuthStatus::loading); // the first frames see loading
        qmtest::wait(std::move(boot));
        // Only the first two changes are fixed: the entry's data comes in while the status is
        // still loading, then signed in follows. The background refresh of the user may add
        // further changes at any moment, hence mid(0, 2).
        QCOMPARE(seen.mid(0, 2), (QList<AuthStatus>{AuthStatus::loading, AuthStatus::signedIn}));
        // The stored list holds one organisation and the number 7, and only the organisation is
        // kept.
        QCOMPARE(s.value().orgs.size(), 1);
        // Exactly one read in both rows: a restore after readAhead() uses the answer already there
        // and does not ask again.
        QCOMPARE(fx.storage.log, QStringList{"read qm.auth"}); // status changes are not stored
        // The user is refreshed in the background.
        QTRY_COMPARE(fx.requests("me", "GET").size(), 1);
        // The stored user has only an email, so a "name" can come from nothing but the reply to
        // "me".
        QTRY_VERIFY(s.value().user->contains("name"));
        QCOMPARE(s.value().status, AuthStatus::signedIn);
    }

    // Two kinds of useless entry are told apart. Text that does not parse, is no map or has a
    // token of the wrong type is deleted. A well-formed entry that merely lacks the user or the
    // refresh token is left where it is, and so is one that could not be read.
    void restoreWithoutUsableEntries_data()
    {
        QTest::addColumn<QString>("entry"); // "" for none
        QTest::addColumn<QString>("failWith");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("no entry") << ""
                                  << "" << false;
        QTest::newRow("not json") << "{token"
                                  << "" << true;
        QTest::newRow("not a map") << "[1]"
                                   << "" << true;
        QTest::newRow("token of the wrong type") << R"({"token":5,"refreshToken":"R","user":{}})"
                                                 << "" << true;
        QTest::newRow("without a user") << R"({"token":"A","refreshToken":"R"})"
                                        << "" << false;
        QTest::newRow("without a refresh token") << R"({"token":"A","user":{"email":"x"}})"
                                                 << "" << false;
        QTest::newRow("storage unavailable") << R"({"token":"A","refreshToken":"R","user":{}})"
                                             << "unavailable" << false;
    }
    void restoreWithoutUsableEntries()
    {
        QFETCH(QString, entry);
        QFETCH(QString, failWith);
        QFETCH(bool, deleted);
        AuthStore &s = AuthStore::instance();
        s.setStatus(AuthStatus::loading);
        if (!entry.isEmpty())
            fx.storage.entries.insert("qm.auth", entry);
        fx.storage.failWith = failWith;
        qmtest::wait(session::bootstrapSession());
        QCOMPARE(s.value().status, AuthStatus::signedOut);
        // Each restore reads once, and a deletion is the only other thing that may be logged: 2
        // entries with it, 1 without.
        QCOMPARE(fx.storage.log.size(), deleted ? 2 : 1);
        if (deleted)
            QVERIFY(fx.storage.log.last().startsWith("delete"));
        if (deleted && failWith.isEmpty())
            QVERIFY(!fx.storage.entries.contains("qm.auth"));
        if (!deleted && !entry.isEmpty())
            QCOMPARE(fx.storage.entries.value("qm.auth"), entry);
        // A request could still start a little later, so the test waits a moment before it claims
        // that the service was never asked.
        qmtest::expectNothingFor(20);
        QVERIFY(fx.server->log().isEmpty());
    }

    // The secure storage cannot be read (locked, or no Secret Service: "unavailable"; any
    // other refusal: "failed"): that says nothing about the entry, which stays for a start
    // that can read it. When it cannot store the session either, the user hears it once.
    void aKeychainThatFailsKeepsTheStoredSession_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("locked or unavailable") << "unavailable";
        QTest::newRow("refusing") << "failed";
    }
    void aKeychainThatFailsKeepsTheStoredSession()
    {
        QFETCH(QString, code);
        AuthStore &s = AuthStore::instance();
        const QString stored = R"({"token":"A","refreshToken":"R","user":{"email":"x"}})";
        fx.storage.entries.insert("qm.auth", stored);
        // Stays set until it is cleared near the end, so reading at the start and writing after
        // the sign-in both fail.
        fx.storage.failWith = code;
        s.setStatus(AuthStatus::loading);
        qmtest::wait(session::bootstrapSession());
        QCOMPARE(s.value().status, AuthStatus::signedOut);
        QCOMPARE(fx.storage.log, QStringList{"read failed"}); // no deletion
        QCOMPARE(fx.storage.entries.value("qm.auth"), stored);

        qmtest::EventRecorder recorder;
        qmtest::wait(session::signIn(qmtest::kEmail, qmtest::kPassword));
        // A second change that cannot be stored either. The list compared below must still hold a
        // single event.
        s.setUser(QJsonObject{{"email", qmtest::kEmail}});
        qmtest::wait(s.settled());
        QCOMPARE(s.value().status, AuthStatus::signedIn);
        QTRY_VERIFY(!recorder.events.isEmpty()); // the bus tells in a later turn
        QCOMPARE(recorder.events, QList<qm::AppEvent>{qm::AppEvent::sessionNotStored});
        // Storing works again: nothing more to tell.
        fx.storage.failWith.clear();
        qmtest::wait(session::signIn(qmtest::kEmail, qmtest::kPassword));
        qmtest::wait(s.settled());
        // Events are delivered late, so a second one needs time to show up before the count means
        // anything.
        qmtest::expectNothingFor(20);
        QCOMPARE(recorder.events.size(), 1);
        // The old entry with "R" has now been replaced: the storage holds the refresh token of the
        // latest sign-in.
        QVERIFY(fx.storage.entries.value("qm.auth").contains(*s.value().refreshToken));
    }

    // A success status whose body is no session (not JSON, or no access token) is a failed
    // sign-in: nothing is stored, nothing is signed in, no cell is rebuilt.
    void repliesWithoutASessionAreFailures_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("body");
        // Everything but the access token is there, so a reply that has a refresh token and a user
        // is still no session.
        const QByteArray noToken = R"({"ok":true,"data":{"refreshToken":"R9","user":{"email":"x@y.example"}}})";
        QTest::newRow("sign-in: HTML") << "signIn" << QByteArray("<html><body>502 Bad Gateway</body></html>");
        QTest::newRow("sign-in: cut short") << "signIn" << QByteArray("{\"ok\":true,\"data\":{\"accessToken\":\"A");
        QTest::newRow("sign-in: empty") << "signIn" << QByteArray();
        QTest::newRow("sign-in: no access token") << "signIn" << noToken;
        QTest::newRow("sign-in: empty access token")
            << "signIn" << QByteArray(R"({"ok":true,"data":{"accessToken":"","refreshToken":"R9","user":{}}})");
        QTest::newRow("registration: no access token") << "signUp" << noToken;
        QTest::newRow("switch: no access token") << "switch" << QByteArray(R"({"ok":true,"data":{"org":{"id":"org_bosphorus"}}})");
        QTest::newRow("switch: HTML") << "switch" << QByteArray("<html></html>");
    }
    void repliesWithoutASessionAreFailures()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, body);
        AuthStore &s = AuthStore::instance();
        // Switching needs somebody signed in. The other operations start signed out and must end
        // signed out.
        if (operation == "switch")
            qmtest::wait(session::signIn(qmtest::kEmail, qmtest::kPassword));
        // The sign-in above may still be writing. The copies below are compared again at the end,
        // so they must be taken when the storage is quiet.
        qmtest::wait(s.settled());
        const QString before = fx.storage.entries.value("qm.auth");
        const QStringList writes = fx.storage.log;
        const std::optional<QString> token = s.value().token;
        const int epoch = qmtest::app().read(qm::providers::cacheEpochProvider).value();
        const QString path = operation == "signIn" ? QStringLiteral("auth/login")
            : operation == "signUp"                ? QStringLiteral("auth/register")
                                                   : QStringLiteral("orgs/org_bosphorus/switch");
        fx.server->script(replyOf(path, body));
        std::exception_ptr failure;
        if (operation == "signIn")
            failure = qmtest::failureOf(session::signIn(qmtest::kEmail, qmtest::kPassword));
        else if (operation == "signUp")
            failure = qmtest::failureOf(session::signUp(std::nullopt, qmtest::kEmail, QStringLiteral("Deniz"), qmtest::kPassword));
        else
            failure = qmtest::failureOf(session::switchOrg(QStringLiteral("org_bosphorus")));
        QVERIFY(failure);
        // The user gets the general error text in every row, not a detail about the body that
        // could not be read.
        QCOMPARE(qm::client::errorMessage(failure), qm::i18n::tr(QStringLiteral("errors.generic")));
        qmtest::wait(s.settled());
        QCOMPARE(s.value().status, operation == "switch" ? AuthStatus::signedIn : AuthStatus::signedOut);
        QCOMPARE(s.value().token, token);
        // The whole log must be the same as before. That also catches a write that was made and
        // then undone, which comparing the entry alone would miss.
        QCOMPARE(fx.storage.log, writes);
        QCOMPARE(fx.storage.entries.value("qm.auth"), before);
        QCOMPARE(qmtest::app().read(qm::providers::cacheEpochProvider).value(), epoch);
    }

    void signUpSendsCompanyOnlyWhenGiven_data()
    {
        QTest::addColumn<QString>("company"); // "<none>" for none
        QTest::newRow("none") << "<none>";
        QTest::newRow("empty") << "";
        QTest::newRow("given") << "Deniz Ltd";
    }
    void signUpSendsCompanyOnlyWhenGiven()
    {
        QFETCH(QString, company);
        // A text column cannot say "not given", so the marker is turned into nullopt here. An
        // empty company stays a value of its own, and both must leave the key out of the request.
        const std::optional<QString> given = company == "<none>" ? std::nullopt : std::optional(company);
        // The email goes in with a blank on each side and is expected without them, both in the
        // request and in the returned user.
        const QJsonObject user = qmtest::wait(session::signUp(given, QStringLiteral(" new@quillmor.example "), QStringLiteral("Deniz Kaya"),
                                                              QStringLiteral("long enough 1")));
        QCOMPARE(user.value("email").toString(), QStringLiteral("new@quillmor.example"));
        const QJsonObject body = fx.requests("auth/register").first().json();
        QCOMPARE(body.value("email").toString(), QStringLiteral("new@quillmor.example"));
        QCOMPARE(body.value("password").toString(), QStringLiteral("long enough 1"));
        QCOMPARE(body.contains("company"), !company.isEmpty() && company != "<none>");
        QCOMPARE(body.value("device").toObject().value("platform").toString(), QStringLiteral("windows"));
        QCOMPARE(AuthStore::instance().value().status, AuthStatus::signedIn);
    }

    void signInBumpsTheCacheEpoch()
    {
        const int before = qmtest::app().read(qm::providers::cacheEpochProvider).value();
        qmtest::wait(session::signIn(qmtest::kEmail, qmtest::kPassword));
        // Compared with the number read before, so the test does not rest on where earlier tests
        // left the counter.
        QCOMPARE(qmtest::app().read(qm::providers::cacheEpochProvider).value(), before + 1);
    }

    void switchingOrganisationStoresTheReplyThenRefreshesTheUser()
    {
        qmtest::wait(session::signIn(qmtest::kEmail, qmtest::kPassword));
        // Drops the login request, so that the first entry in the log below is the switch.
        fx.server->clearLog();
        const int epoch = qmtest::app().read(qm::providers::cacheEpochProvider).value();
        const QJsonObject org = qmtest::wait(session::switchOrg(QStringLiteral("org_bosphorus")));
        QCOMPARE(org.value("id").toString(), QStringLiteral("org_bosphorus"));
        QCOMPARE(fx.server->log().first().path, QStringLiteral("/api/mobile/v1/orgs/org_bosphorus/switch"));
        QCOMPARE(AuthStore::instance().value().org->value("id").toString(), QStringLiteral("org_bosphorus"));
        QCOMPARE(qmtest::app().read(store::canWriteProvider).value(), false); // a viewer there
        QCOMPARE(qmtest::app().read(qm::providers::cacheEpochProvider).value(), epoch + 1);
        // The refresh of the user is still to come when switchOrg() returns, so its request is
        // waited for.
        QTRY_COMPARE(fx.requests("me", "GET").size(), 1);
        // The refresh must carry the token that is in the store after the switch, because the user
        // it asks for belongs to the new organisation.
        QCOMPARE(fx.requests("me", "GET").first().header("authorization"), "Bearer " + AuthStore::instance().value().token->toUtf8());
    }

    // Two switches in a row: the first one's "me" answers last, for the organisation left.
    void aLateUserReplyDoesNotUndoTheNextSwitch()
    {
        qmtest::wait(session::signIn(qmtest::kEmail, qmtest::kPassword));
        fx.server->script(qm::standin::Script::delayed(QStringLiteral("me"), 600));
        // Each background refresh logs its end.
        static int refreshes;
        refreshes = 0;
        // A message handler is a plain function pointer, so the lambda cannot capture anything and
        // the counter has to be static. It adds 1 for each message with the expected start and 0
        // for others.
        const QtMessageHandler before = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &m) { refreshes += m.startsWith(QStringLiteral("[session] user")); });
        // A failing check leaves the function early. The guard puts the old handler back even
        // then, as this one prints nothing and would swallow the messages of later tests.
        const auto restore = qScopeGuard([before] { qInstallMessageHandler(before); });
        qmtest::wait(session::switchOrg(QStringLiteral("org_bosphorus")));
        qmtest::wait(session::switchOrg(QStringLiteral("org_anatolia")));
        // Both refreshes must have ended before the organisation is checked. Otherwise the test
        // would pass merely because the late reply had not arrived yet.
        QVERIFY(qmtest::spinUntil([] { return refreshes == 2; }, 5000));
        QCOMPARE(AuthStore::instance().value().org->value("id").toString(), QStringLiteral("org_anatolia"));
    }

    void refreshMeReplacesTheOrganisationOnlyWhenItsIdDiffers()
    {
        qmtest::wait(session::signIn(qmtest::kEmail, qmtest::kPassword));
        AuthStore &s = AuthStore::instance();
        // The id is the one the service reports, and "marker" exists only here. If the marker
        // survives the refresh, the organisation was kept and not replaced by an equal one.
        s.setOrg(QJsonObject{{"id", "org_anatolia"}, {"marker", true}});
        QVERIFY(qmtest::wait(session::refreshMe()));
        QVERIFY(s.value().org->contains("marker"));
        QVERIFY(!s.value().orgs.isEmpty());

        s.setOrg(QJsonObject{{"id", "org_elsewhere"}});
        qmtest::wait(session::refreshMe());
        QCOMPARE(s.value().org->value("id").toString(), QStringLiteral("org_anatolia"));

        // Two answers for the same path are used in the order they were scripted: the first
        // refresh below gets the 500, the second the reply without an organisation.
        fx.server->script(qm::standin::Script::answer(QStringLiteral("me"), 500));
        fx.server->script(qm::standin::Script::answer(QStringLiteral("me"), 200,
                                                      QJsonObject{{"ok", true}, {"data", QJsonObject{{"user", QJsonObject{}}}}}));
        // An id the service does not know as current, so a replacement in either of the next two
        // refreshes would be seen.
        s.setOrg(QJsonObject{{"id", "org_x"}});
        QCOMPARE(qmtest::wait(session::refreshMe()), std::nullopt); // a failure changes nothing
        QCOMPARE(s.value().org->value("id").toString(), QStringLiteral("org_x"));
        qmtest::wait(session::refreshMe()); // a reply without an organisation keeps it
        QCOMPARE(s.value().org->value("id").toString(), QStringLiteral("org_x"));
    }

    void signOutTellsTheServiceWhenItCanAndAlwaysClears()
    {
        qmtest::wait(session::signIn(qmtest::kEmail, qmtest::kPassword));
        fx.server->clearLog();
        // The slash and the blank must be escaped in the request path, giving tok%2F1%202. A bare
        // slash would split the token into two path segments.
        qmtest::wait(qm::Prefs::set("qm.pushToken", QStringLiteral("tok/1 2")));
        qmtest::wait(session::signOut());
        QCOMPARE(fx.requests("me/devices/tok%2F1%202", "DELETE").size(), 1);
        QCOMPARE(fx.requests("auth/logout", "POST").size(), 1);
        QCOMPARE(qm::Prefs::get("qm.pushToken"), std::nullopt);
        QCOMPARE(AuthStore::instance().value().status, AuthStatus::signedOut);

        // Without a token nothing is sent; a failing service does not stop the sign-out.
        fx.server->clearLog();
        // Nobody is signed in any more, so there is no token to tell the service with.
        qmtest::wait(session::signOut());
        QVERIFY(fx.server->log().isEmpty());
        qmtest::wait(session::signIn(qmtest::kEmail, qmtest::kPassword));
        fx.server->script(qm::standin::Script::answer(QStringLiteral("auth/logout"), 500));
        qmtest::wait(session::signOut());
        QCOMPARE(AuthStore::instance().value().status, AuthStatus::signedOut);
        // The status is signed out at once, but deleting the entry takes longer and has to be
        // waited for.
        qmtest::wait(AuthStore::instance().settled());
        QVERIFY(!fx.storage.entries.contains("qm.auth"));
    }

    void platformStandIns()
    {
        QCOMPARE(qmtest::wait(qm::Push::registerDevice(true)), qm::PushResult::unavailable);
        QCOMPARE(qmtest::wait(qm::biometric::getBiometricInfo()).available, false);
        // No biometric channel here: the prompt fails, which gives false.
        QCOMPARE(qmtest::wait(qm::biometric::authenticateBiometric()), false);
        QCOMPARE(qmtest::wait(session::unlockWithBiometric()), false);
        // The setting is on when the text "1" is stored. It is independent of whether a prompt can
        // succeed, which the calls above show it cannot here.
        qmtest::wait(qm::Prefs::set("qm.biometric", QStringLiteral("1")));
        QVERIFY(qm::biometric::isBiometricEnabled());
    }
};

QM_TEST_MAIN(AuthSessionTest)
#include "auth_session_test.moc"
