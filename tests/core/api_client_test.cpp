// The REST client against the stand-in service: the requests it sends, the envelope and
// error rules, the single shared token refresh and the transport failures.
#include "test_main.h"
#include "api_replies.h"
#include "core/api/api_client.h"
#include "core/api/client.h"
#include "core/auth/session.h"
#include "core/i18n.h"
#include "demo_account.h"
#include "refresh_answers.h"
#include "service_fixture.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>

using qm::Api;
using qm::ApiError;
using qm::AppEvent;
using qm::AuthStore;
using qm::standin::Script;

namespace {

// QJsonDocument takes only an array or an object at its top, so the value is wrapped in a list of
// one: the text "plain words" becomes ["plain words"]. The "get" column of successBodies_data is
// written in the same form.
QByteArray encoded(const QJsonValue &v) { return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact); }

} // namespace

// Qt Test runs initTestCase once and init before each test function and each of its data rows, so
// a row starts from the reset fixture. The tests share the process-wide AuthStore and the static
// Api, which is why state left by one must not reach the next.
class ApiClientTest : public QObject {
    Q_OBJECT
    qmtest::ServiceFixture fx;

    void signIn()
    {
        qmtest::wait(qm::session::signIn(qmtest::kEmail, qmtest::kPassword));
        QCOMPARE(AuthStore::instance().value().status, qm::AuthStatus::signedIn);
        fx.server->clearLog();
    }

    // The first failure is swallowed and a second request follows at once, from inside the resumed
    // coroutine. In anEndingClientEndsItsRequests that resumption happens while the client is
    // being destroyed. The failure of the second request is not caught, so it becomes the outcome
    // of the task.
    static QCoro::Task<> askAgainAfterAFailure(qm::ApiClient *client)
    {
        try {
            co_await client->request("GET", QStringLiteral("overview"), std::nullopt);
        } catch (const ApiError &) {
        }
        co_await client->request("GET", QStringLiteral("sites"), std::nullopt);
    }

    // Both begin() and ++it may have to wait for the next line of the stream, so both are awaited.
    // A transport failure is thrown from one of them and leaves through the task, so the count is
    // returned only when the stream ends normally.
    static QCoro::Task<int> streamEvents(qm::ApiClient *client)
    {
        int events = 0;
        auto stream = client->postNdjson(QJsonObject{{"message", "Hi"}}, qm::CancelHandle());
        for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it)
            ++events;
        co_return events;
    }

private Q_SLOTS:
    void initTestCase() { fx.start(); }
    void init() { fx.reset(); }

    void signInSendsTheDocumentedRequestAndLaterRequestsCarryTheBearer()
    {
        // Blanks and a tab are put around the e-mail on purpose. The request below must carry it
        // without them, while the password goes out unchanged.
        const QJsonObject user =
            qmtest::wait(qm::session::signIn(QStringLiteral("  ") + qmtest::kEmail + QStringLiteral("\t "), qmtest::kPassword));
        QCOMPARE(user.value("email").toString(), qmtest::kEmail);

        const auto logins = fx.requests("auth/login", "POST");
        QCOMPARE(logins.size(), 1);
        const auto &login = logins.first();
        QCOMPARE(login.path, QStringLiteral("/api/mobile/v1/auth/login"));
        const QJsonObject device{{"platform", "windows"}, {"name", QSysInfo::machineHostName()}, {"appVersion", "1.3.2"}};
        // The whole body is compared, so an added, missing or renamed field fails here and not
        // only a wrong value.
        QCOMPARE(login.json(), (QJsonObject{{"email", qmtest::kEmail}, {"password", qmtest::kPassword}, {"device", device}}));
        QCOMPARE(login.header("accept"), QByteArray("application/json"));
        QCOMPARE(login.header("accept-language"), qm::I18n::current().toUtf8());
        QCOMPARE(login.header("x-app-version"), QByteArray("1.3.2"));
        QCOMPARE(login.header("content-type"), QByteArray("application/json"));
        // No session exists yet, so the login must go out without a bearer. The "me" request
        // further down shows that the token is attached once the store holds it.
        QVERIFY(login.header("authorization").isEmpty());

        const auto &state = AuthStore::instance().value();
        QVERIFY(state.token && !state.token->isEmpty());
        qmtest::wait(Api::getJson(QStringLiteral("me")));
        const auto me = fx.requests("me", "GET");
        QCOMPARE(me.size(), 1);
        QCOMPARE(me.first().header("authorization"), "Bearer " + state.token->toUtf8());
    }

    void passwordIsSentAsTypedAndAWrongOneLeavesTheSessionAlone()
    {
        signIn();
        const QString token = *AuthStore::instance().value().token;
        const QString typed = QStringLiteral(" ") + qmtest::kPassword + QStringLiteral(" ");
        const ApiError e = qmtest::apiErrorOf(qmtest::failureOf(qm::session::signIn(qmtest::kEmail, typed)));
        QCOMPARE(e.status, 401);
        QCOMPARE(e.code, QStringLiteral("invalid_credentials"));
        QCOMPARE(fx.requests("auth/login").first().json().value("password").toString(), typed);
        // A token is held at this point, yet a 401 from the login path means wrong credentials and
        // not an expired token, so it must not start a refresh.
        QVERIFY(fx.requests("auth/refresh").isEmpty());
        QCOMPARE(AuthStore::instance().value().token, token);
        QCOMPARE(AuthStore::instance().value().status, qm::AuthStatus::signedIn);
    }

    void leadingSlashesAreDropped()
    {
        // All three slashes go, not only the first, and the path is then joined to the API prefix:
        // "///config" is requested as /api/mobile/v1/config.
        qmtest::wait(Api::getJson(QStringLiteral("///config")));
        QCOMPARE(fx.server->log().size(), 1);
        QCOMPARE(fx.server->log().first().path, QStringLiteral("/api/mobile/v1/config"));
    }

    void successBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("get"); // [value], [] for none
        QTest::addColumn<QByteArray>("getJson");
        QTest::addColumn<int>("listSize");
        // The presence of "ok" marks the envelope, not its value: with ok false and status 200 the
        // caller still gets {"a":1}.
        QTest::newRow("ok false still gives data")
            << QByteArray(R"({"ok":false,"data":{"a":1}})") << QByteArray(R"([{"a":1}])") << QByteArray(R"({"a":1})") << 0;
        // "None" is an undefined value and not JSON null. The column says [] for it, and the map
        // read turns it into an empty map.
        QTest::newRow("ok without data gives none") << QByteArray(R"({"ok":true})") << QByteArray("[]") << QByteArray("{}") << 0;
        QTest::newRow("no ok key: the whole body")
            << QByteArray(R"({"a":1})") << QByteArray(R"([{"a":1}])") << QByteArray(R"({"a":1})") << 0;
        // Of the five entries, only {"a":1} and {"b":2} are maps. The list and row reads keep
        // those two and drop 2, "x" and null without an error, hence a size of 2, while get
        // returns all five.
        QTest::newRow("a list keeps its maps") << QByteArray(R"({"ok":true,"data":[{"a":1},2,"x",{"b":2},null]})")
                                               << QByteArray(R"([[{"a":1},2,"x",{"b":2},null]])") << QByteArray("{}") << 2;
        QTest::newRow("a JSON text") << QByteArray(R"("plain words")") << QByteArray(R"(["plain words"])") << QByteArray("{}") << 0;
    }
    void successBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, get);
        QFETCH(QByteArray, getJson);
        QFETCH(int, listSize);
        fx.server->script(qmtest::scripted(QStringLiteral("overview"), 200, body).repeat(4));
        const QJsonValue value = qmtest::wait(Api::get(QStringLiteral("overview")));
        // An undefined value is handled before encoding, so that it cannot be mistaken for a null,
        // which would be written as [null].
        QCOMPARE(value.isUndefined() ? QByteArray("[]") : encoded(value), get);
        QCOMPARE(QJsonDocument(qmtest::wait(Api::getJson(QStringLiteral("overview")))).toJson(QJsonDocument::Compact), getJson);
        QCOMPARE(qmtest::wait(Api::getList(QStringLiteral("overview"))).size(), listSize);
        QCOMPARE(qmtest::wait(Api::getRows(QStringLiteral("overview"))).size(), listSize);
    }

    // A long list read twice: the second reply is what the second read gives, whether it
    // is the same as the first or changed in one row.
    // A reply of megabytes reads as any other, also after or before a short one.
    void aLongListReadAgain_data()
    {
        QTest::addColumn<int>("firstSize");
        QTest::addColumn<int>("secondSize");
        QTest::addColumn<QString>("secondLast"); // the last row's name in the second reply
        // The last row is the one to differ between the replies. A read that reused the earlier
        // result on seeing the same beginning or the same size would give the old name here.
        QTest::newRow("unchanged") << 2000 << 2000 << QStringLiteral("site 1999");
        QTest::newRow("the last row renamed") << 2000 << 2000 << QStringLiteral("site 1999 yeni");
        QTest::newRow("one row fewer") << 2000 << 1999 << QStringLiteral("site 1998");
        QTest::newRow("megabytes, the last row renamed") << 50000 << 50000 << QStringLiteral("site 49999 yeni");
        // The sizes differ widely in both directions, so anything kept from the longer reply would
        // show up in the shorter one's size or last row, and the other way round.
        QTest::newRow("megabytes, then a short reply") << 50000 << 3 << QStringLiteral("site 2");
        QTest::newRow("a short reply, then megabytes") << 3 << 50000 << QStringLiteral("site 49999");
    }
    void aLongListReadAgain()
    {
        QFETCH(int, firstSize);
        QFETCH(int, secondSize);
        QFETCH(QString, secondLast);
        // Builds an enveloped list with ids s0 to s(n-1), in which only the last row takes the
        // given name. For n = 3 and "site 2" the names are site 0, site 1 and site 2, so two
        // bodies of equal n differ in that one name at most.
        const auto body = [](int n, const QString &last) {
            QJsonArray rows;
            for (int i = 0; i < n; ++i)
                rows.append(
                    QJsonObject{{"id", QStringLiteral("s%1").arg(i)}, {"name", i == n - 1 ? last : QStringLiteral("site %1").arg(i)}});
            return QJsonDocument(QJsonObject{{"ok", true}, {"data", rows}}).toJson(QJsonDocument::Compact);
        };
        const QString firstLast = QStringLiteral("site %1").arg(firstSize - 1);
        // The two scripts for the same path are used up in the order they were added, so the first
        // read gets the first body and the second read the second.
        fx.server->script(qmtest::scripted(QStringLiteral("sites"), 200, body(firstSize, firstLast)));
        fx.server->script(qmtest::scripted(QStringLiteral("sites"), 200, body(secondSize, secondLast)));
        const QList<QJsonObject> first = qmtest::wait(Api::getList(QStringLiteral("sites")));
        QCOMPARE(first.size(), firstSize);
        QCOMPARE(first.last().value("name").toString(), firstLast);
        const QList<QJsonObject> second = qmtest::wait(Api::getList(QStringLiteral("sites")));
        QCOMPARE(second.size(), secondSize);
        QCOMPARE(second.last().value("name").toString(), secondLast);
        // Read as rows, each decoded when asked for.
        fx.server->script(qmtest::scripted(QStringLiteral("sites"), 200, body(secondSize, secondLast)));
        const qm::api::JsonRows rows = qmtest::wait(Api::getRows(QStringLiteral("sites")));
        QCOMPARE(rows.size(), secondSize);
        QCOMPARE(rows.at(secondSize - 1).value("name").toString(), secondLast);
        // The first row of the lazily decoded reply must equal the one from the full list read,
        // since both replies have the same body.
        QCOMPARE(rows.at(0), second.first());
        // Three reads, three requests: even when the body has not changed, a read goes to the
        // service and is not answered from an earlier reply.
        QCOMPARE(fx.server->log().size(), 3);
    }

    // A success status whose body is no JSON document is a failure, never an empty map,
    // an empty list or nothing.
    void successBodiesThatDoNotDecode_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        // A page like this can come with status 200 from something between the client and the
        // service. Its text is not JSON, so it has to fail the read instead of passing for an
        // empty result.
        QTest::newRow("an HTML page") << QByteArray("<!doctype html><html><body>Bakımdayız</body></html>") << QByteArray("text/html");
        QTest::newRow("JSON cut short") << QByteArray(R"({"ok":true,"data":[{"id":"s1"},{"id":)") << QByteArray("application/json");
        // An empty 200 is refused too. Compare {"ok":true} in successBodies_data, which is a valid
        // document without data and therefore gives none.
        QTest::newRow("empty") << QByteArray() << QByteArray("application/json");
        QTest::newRow("white space") << QByteArray(" \r\n") << QByteArray("application/json");
        QTest::newRow("plain words") << QByteArray("plain words") << QByteArray("text/plain");
        // Bodies of megabytes are refused all the same.
        QByteArray rows = "{\"ok\":true,\"data\":[";
        for (int i = 0; i < 20000; ++i)
            rows += "{\"id\":\"s" + QByteArray::number(i) + "\"},";
        // The text stops after the comma of the 20000th row, with the list and the map still open.
        // It is valid up to its last byte, so the error can only be found at the end, after all
        // the rows have been seen.
        QTest::newRow("a long list cut short") << rows << QByteArray("application/json");
        QTest::newRow("a long HTML page") << "<!doctype html><html><body>" + QByteArray(200000, 'x') + "</body></html>"
                                          << QByteArray("text/html");
    }
    void successBodiesThatDoNotDecode()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        // One reply for each of the five ways of reading checked below. They must agree, so that
        // no kind of read lets a broken body through.
        fx.server->script(qmtest::scripted(QStringLiteral("sites"), 200, body, type).repeat(5));
        // The status stays the 200 that was received, although the call failed. The code "error"
        // and the generic message are the same as for an error reply that explains nothing.
        const auto check = [](std::exception_ptr failure) {
            const ApiError e = qmtest::apiErrorOf(std::move(failure));
            QCOMPARE(e.status, 200);
            QCOMPARE(e.code, QStringLiteral("error"));
            QCOMPARE(e.message, qm::i18n::tr(QStringLiteral("errors.generic")));
        };
        check(qmtest::failureOf(Api::getList(QStringLiteral("sites"))));
        check(qmtest::failureOf(Api::getRows(QStringLiteral("sites"))));
        check(qmtest::failureOf(Api::getJson(QStringLiteral("sites"))));
        check(qmtest::failureOf(Api::get(QStringLiteral("sites"))));
        check(qmtest::failureOf(Api::getJsonOrdered(QStringLiteral("sites"))));
    }

    // The order-keeping read of a reply takes what every other page takes and finds the
    // same in it; only the member order is its own.
    void orderedRepliesReadAsOtherReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("inOrder");
        QTest::newRow("raw control characters in a text")
            << QByteArray("{\"b\":\"tab\there\x01\",\"a\":\"line\nbreak\"}") << QByteArray(R"({"b":"tab\there\u0001","a":"line\nbreak"})");
        // The bytes EF BB BF are U+FEFF in UTF-8. A member whose name is only that character,
        // written plainly and not as an escape, is left out of the ordered result, so z and a
        // remain.
        QTest::newRow("a name made of a plain U+FEFF")
            << QByteArray("{\"z\":1,\"\xEF\xBB\xBF\":2,\"a\":3}") << QByteArray(R"({"z":1,"a":3})");
        // One plain U+FEFF at the start of a text is dropped: the value of c has two and keeps
        // one. The escaped one in d stays. The member whose name starts with a plain one is
        // hidden, so b does not appear at all.
        QTest::newRow("a plain U+FEFF before a name and a text")
            << QByteArray("{\"\xEF\xBB\xBF"
                          "b\":1,\"c\":\"\xEF\xBB\xBF\xEF\xBB\xBFx\",\"d\":\"\\ufeffy\"}")
            << QByteArray("{\"c\":\"\\ufeffx\",\"d\":\"\\ufeffy\"}");
        // The escaped and the plain spelling count as the same name, and the last one decides.
        // Here the last is the plain spelling, so the member is hidden altogether and its earlier
        // value 1 does not come back.
        QTest::newRow("a hidden name last repeated")
            << QByteArray("{\"\\ufeffk\":1,\"a\":2,\"\xEF\xBB\xBFk\":3}") << QByteArray(R"({"a":2})");
        // Only the member spelled with the ordinary letters "feff" stays. One or two plain U+FEFF
        // before k hide the member either way.
        QTest::newRow("names with one and two plain U+FEFF")
            << QByteArray("{\"feffk\":1,\"\xEF\xBB\xBFk\":1,\"\xEF\xBB\xBF\xEF\xBB\xBFk\":12}") << QByteArray(R"({"feffk":1})");
        // The reverse of the row before last: the escaped spelling comes last, so the member is
        // visible with the value 3. It keeps the place of its first occurrence, ahead of a.
        QTest::newRow("a plain name last repeated")
            << QByteArray("{\"\xEF\xBB\xBFk\":1,\"a\":2,\"\\ufeffk\":3}") << QByteArray(R"({"\ufeffk":3,"a":2})");
        // A backslash before a character with no escape of its own gives that character: \q is q
        // and \' is a single quote. The byte FF after a backslash is taken as U+00FF, which is C3
        // BF in UTF-8.
        QTest::newRow("escapes of any character") << QByteArray("{\"y\":\"\\q\\'\\\xFF\"}") << QByteArray("{\"y\":\"q'\xC3\xBF\"}");
        // Missing digits around the point are accepted, and numbers are written back in their
        // shortest form: -.25e1 gives -2.5, 1.000 gives 1, the twenty nines round to 1e+20 as a
        // double, and -0.0 gives 0.
        QTest::newRow("loose numbers") << QByteArray(R"({"p":.5,"q":1.,"r":-.25e1,"s":1.000,"t":99999999999999999999,"u":-0.0})")
                                       << QByteArray(R"({"p":0.5,"q":1,"r":-2.5,"s":1,"t":1e+20,"u":0})");
        // 1023 lists around one map make 1024 levels, the deepest nesting accepted. The top is a
        // list and not a map, so the result is empty, but it is not a failure.
        QTest::newRow("nested 1024 deep") << (QByteArray(1023, '[') + "{\"k\":1}" + QByteArray(1023, ']')) << QByteArray("{}");
        // The envelope is taken off first. The repeated z then keeps its first place and takes its
        // last value, which gives z = 3 before a = 2.
        QTest::newRow("enveloped, repeated names")
            << QByteArray(R"({"ok":true,"data":{"z":1,"a":2,"z":3}})") << QByteArray(R"({"z":3,"a":2})");
    }
    void orderedRepliesReadAsOtherReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, inOrder);
        fx.server->script(qmtest::scripted(QStringLiteral("sites/s1/geo"), 200, body).repeat(2));
        const qm::OrderedJson ordered = qmtest::wait(Api::getJsonOrdered(QStringLiteral("sites/s1/geo")));
        QCOMPARE(ordered.toCompact(), inOrder);
        const QJsonObject plain = qmtest::wait(Api::getJson(QStringLiteral("sites/s1/geo")));
        // The ordered result is written out and parsed again by Qt, so its values can be compared
        // as QJsonValue with those of the plain read.
        const QJsonObject orderedViaQt = QJsonDocument::fromJson(ordered.toCompact()).object();
        for (auto it = plain.constBegin(); it != plain.constEnd(); ++it) {
            // With hidden names, looking up the key that the iterator gives may find nothing or
            // another member. Such a member cannot be reached by its name in the plain map either,
            // so the ordered read need not have it.
            if (plain.constFind(it.key()) != it)
                continue; // listed under a name that does not lead back to it
            QVERIFY2(ordered.contains(it.key()), qPrintable(it.key()));
            QCOMPARE(orderedViaQt.value(it.key()), it.value());
        }
        // The loop only shows that the reachable plain members are in the ordered result. Equal
        // sizes add that the ordered result holds no name twice, since Qt would merge repeated
        // names when parsing it.
        QCOMPARE(ordered.members().size(), size_t(orderedViaQt.size()));
    }

    void orderedRepliesRefuseWhatOtherRepliesRefuse_data()
    {
        QTest::addColumn<QByteArray>("body");
        // The largest double is about 1.8e308, so 1e400 has no finite value. It is refused and not
        // read as infinity.
        QTest::newRow("a number too large for a double") << QByteArray(R"({"a":1e400})");
        // The smallest double above zero is about 4.9e-324. 1e-400 lies below it and is refused
        // instead of being rounded to 0.
        QTest::newRow("a number too small for a double") << QByteArray(R"({"a":1e-400})");
        QTest::newRow("a byte-order mark before a text") << QByteArray("\xEF\xBB\xBF\"x\"");
        // One level more than the deepest accepted row, "nested 1024 deep" above. The two rows
        // together fix the limit from both sides.
        QTest::newRow("nested 1025 deep") << (QByteArray(1025, '[') + QByteArray(1025, ']'));
        // ED A0 80 would encode U+D800, half of a surrogate pair, which is not allowed in UTF-8.
        QTest::newRow("an encoded surrogate") << QByteArray("{\"a\":\"\xED\xA0\x80\"}");
        QTest::newRow("a trailing comma") << QByteArray(R"({"a":1,})");
    }
    void orderedRepliesRefuseWhatOtherRepliesRefuse()
    {
        QFETCH(QByteArray, body);
        fx.server->script(qmtest::scripted(QStringLiteral("sites/s1/geo"), 200, body).repeat(2));
        // A status of 200 in the error shows that the body was refused while decoding. An error
        // reply or a lost connection would bring another status.
        QCOMPARE(qmtest::apiErrorOf(qmtest::failureOf(Api::getJson(QStringLiteral("sites/s1/geo")))).status, 200);
        QCOMPARE(qmtest::apiErrorOf(qmtest::failureOf(Api::getJsonOrdered(QStringLiteral("sites/s1/geo")))).status, 200);
    }

    void errorReplies_data()
    {
        const QString generic = qm::i18n::tr(QStringLiteral("errors.generic"));
        const QString rateLimited = qm::i18n::tr(QStringLiteral("errors.rateLimited"));
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("service code and message") << 404 << QByteArray(R"({"error":"not_found","message":"Yok."})") << "not_found"
                                                  << "Yok." << false;
        // An empty code is kept as it is, while an empty message is replaced by the generic one,
        // so the user is not shown a blank.
        QTest::newRow("empty code and message") << 400 << QByteArray(R"({"error":"","message":""})") << "" << generic << false;
        // Values that are no text count as missing: the 5 gives the code "error", and the 7 gives
        // the generic message.
        QTest::newRow("code that is no text") << 422 << QByteArray(R"({"error":5,"message":7})") << "error" << generic << false;
        // The translated text replaces the service's message only when the code is rate_limited.
        // The row with the code "quota" has the same status but keeps its own "Full".
        QTest::newRow("429 with its own message")
            << 429 << QByteArray(R"({"error":"rate_limited","message":"Slow down"})") << "rate_limited" << rateLimited << false;
        // With no body to take a code from, the status 429 alone gives rate_limited, where the 500
        // row below gives "error".
        QTest::newRow("429 without a body") << 429 << QByteArray() << "rate_limited" << rateLimited << false;
        QTest::newRow("429 with another code") << 429 << QByteArray(R"({"error":"quota","message":"Full"})") << "quota"
                                               << "Full" << false;
        // The only row that must also tell the app it is read-only. The error still reaches the
        // caller with the service's own message.
        QTest::newRow("forbidden") << 403 << QByteArray(R"({"error":"forbidden","message":"Salt okunur."})") << "forbidden"
                                   << "Salt okunur." << true;
        QTest::newRow("text body") << 500 << QByteArray("boom") << "error" << generic << false;
    }
    void errorReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(bool, readOnly);
        // It has to exist before the requests are made, because events told earlier would not be
        // recorded.
        qmtest::EventRecorder recorder;
        fx.server->script(
            qmtest::scripted(QStringLiteral("sites"), status, body, body.startsWith('{') ? "application/json" : "text/plain").repeat(2));
        // Rows fail as every other read does.
        const ApiError rowsError = qmtest::apiErrorOf(qmtest::failureOf(Api::getRows(QStringLiteral("sites"))));
        QCOMPARE(rowsError.status, status);
        QCOMPARE(rowsError.code, code);
        QCOMPARE(rowsError.message, message);
        const ApiError e = qmtest::apiErrorOf(qmtest::failureOf(Api::getList(QStringLiteral("sites"))));
        QCOMPARE(e.status, status);
        QCOMPARE(e.code, code);
        QCOMPARE(e.message, message);
        // Events are told in a later turn of the event loop. Where none is expected, QTRY_COMPARE
        // would succeed at once and miss a late one, so 20 ms are allowed to pass first.
        if (!readOnly)
            qmtest::expectNothingFor(20);
        QTRY_COMPARE(recorder.events.contains(AppEvent::readOnly), readOnly);
        QCOMPARE(recorder.events.contains(AppEvent::readOnly), readOnly);
        QCOMPARE(qm::client::errorMessage(std::make_exception_ptr(e)), message.isEmpty() ? qm::i18n::tr("errors.generic") : message);
    }

    void manyConcurrent401sShareOneRefreshAndEachIsSentOnceMore()
    {
        signIn();
        const QString oldToken = *AuthStore::instance().value().token;
        const QString oldRefresh = *AuthStore::instance().value().refreshToken;
        // The stored access token is refused from here on, while the refresh token still works.
        // This is the state a client finds when its token has run out.
        fx.server->expireAccessTokens();

        // A QCoro::Task starts running when it is created, so the twelve requests are under way
        // together before the first one is waited for. Awaiting them one by one in the first loop
        // would not test the sharing.
        std::vector<QCoro::Task<QJsonObject>> calls;
        for (int i = 0; i < 12; ++i)
            calls.push_back(Api::getJson(QStringLiteral("me")));
        for (auto &c : calls)
            QCOMPARE(qmtest::wait(std::move(c)).value("user").toObject().value("email").toString(), qmtest::kEmail);

        const auto refreshes = fx.requests("auth/refresh", "POST");
        QCOMPARE(refreshes.size(), 1);
        // The refresh is proved by the token in its body. It must not carry the expired bearer as
        // well.
        QVERIFY(refreshes.first().header("authorization").isEmpty());
        QCOMPARE(refreshes.first().json(), (QJsonObject{{"refreshToken", oldRefresh}, {"appVersion", "1.3.2"}}));

        const QString newToken = *AuthStore::instance().value().token;
        QVERIFY(newToken != oldToken);
        // Twelve calls make twenty-four requests: twelve with the old token, answered with 401,
        // and twelve with the new one. A higher count would mean repeated retries, a lower one
        // that a call began after the refresh.
        int withOld = 0, withNew = 0;
        for (const auto &r : fx.requests("me", "GET")) {
            withOld += r.header("authorization") == "Bearer " + oldToken.toUtf8();
            withNew += r.header("authorization") == "Bearer " + newToken.toUtf8();
        }
        QCOMPARE(withOld, 12);
        QCOMPARE(withNew, 12);
        // The rotated refresh token was stored, and so was the session.
        QVERIFY(*AuthStore::instance().value().refreshToken != oldRefresh);
        // Writing to secure storage finishes after the store's value has changed, so the stored
        // entry may be read only once the store has settled.
        qmtest::wait(AuthStore::instance().settled());
        QVERIFY(fx.storage.entries.value("qm.auth").contains(newToken));
    }

    void aRefusedRefreshSignsOutAndTellsTheSessionExpired()
    {
        signIn();
        qmtest::EventRecorder recorder;
        fx.server->expireAccessTokens();
        // A 401 to the refresh itself means that the service no longer accepts the refresh token.
        // That ends the session, unlike the outages in anOutageKeepsTheSession.
        fx.server->script(Script::answer(QStringLiteral("auth/refresh"), 401, QJsonObject{{"error", "invalid_refresh"}}));

        const ApiError e = qmtest::apiErrorOf(qmtest::failureOf(Api::getJson(QStringLiteral("me"))));
        // This is the 401 of "me" itself. The caller does not get the error of the refresh behind
        // it.
        QCOMPARE(e.status, 401);
        QCOMPARE(AuthStore::instance().value().status, qm::AuthStatus::signedOut);
        QVERIFY(!AuthStore::instance().value().token);
        qmtest::wait(AuthStore::instance().settled());
        QVERIFY(!fx.storage.entries.contains("qm.auth"));
        QTRY_COMPARE(recorder.events, QList<AppEvent>{AppEvent::sessionExpired});
    }

    void concurrentRequestsWithARefusedRefreshEachFailWithTheirOwn401()
    {
        signIn();
        fx.server->expireAccessTokens();
        fx.server->script(Script::answer(QStringLiteral("auth/refresh"), 401, QJsonObject{{"error", "invalid_refresh"}}));
        std::vector<QCoro::Task<QJsonObject>> calls;
        for (int i = 0; i < 4; ++i)
            calls.push_back(Api::getJson(QStringLiteral("sites")));
        for (auto &c : calls)
            QCOMPARE(qmtest::apiErrorOf(qmtest::failureOf(std::move(c))).status, 401);
        QCOMPARE(fx.requests("auth/refresh").size(), 1);
        // Four and not eight: after a refused refresh no request is sent a second time.
        QCOMPARE(fx.requests("sites").size(), 4);
        QCOMPARE(AuthStore::instance().value().status, qm::AuthStatus::signedOut);
    }

    // A sign-out while the refresh is on its way stays a sign-out: the late tokens are
    // dropped instead of bringing the session back (and into secure storage).
    void aRefreshFinishingAfterSignOutDoesNotRestoreTheSession()
    {
        signIn();
        fx.server->expireAccessTokens();
        fx.server->script(Script::delayed(QStringLiteral("auth/refresh"), 300));
        auto call = Api::getJson(QStringLiteral("me"));
        // Waits until the refresh has reached the service. Signing out sooner might leave no
        // refresh token to send, and the late answer this test needs would never arrive.
        QTRY_COMPARE(fx.requests("auth/refresh").size(), 1);
        AuthStore::instance().clear();
        // The refresh succeeds at the service, but its tokens belong to a session that has ended,
        // so the waiting request fails with its own 401 and is not sent again.
        QCOMPARE(qmtest::apiErrorOf(qmtest::failureOf(std::move(call))).status, 401);
        qmtest::wait(AuthStore::instance().settled());
        QCOMPARE(AuthStore::instance().value().status, qm::AuthStatus::signedOut);
        QVERIFY(!AuthStore::instance().value().token);
        QVERIFY(!AuthStore::instance().value().refreshToken);
    }

    void deletionPendingIsToldBeforeTheSessionExpires()
    {
        signIn();
        qmtest::EventRecorder recorder;
        fx.server->expireAccessTokens();
        // The code deletion_pending ends the session like any refusal, but it also has an event of
        // its own. That one must come first, so the reason is told before the sign-out.
        fx.server->script(Script::answer(QStringLiteral("auth/refresh"), 403, QJsonObject{{"error", "deletion_pending"}}));
        QCOMPARE(qmtest::apiErrorOf(qmtest::failureOf(Api::getJson(QStringLiteral("me")))).status, 401);
        QTRY_COMPARE(recorder.events, (QList<AppEvent>{AppEvent::deletionPending, AppEvent::sessionExpired}));
    }

    // Requests that fail together end the session once: with a toast each, three of them
    // would push the deletion notice out of the toast stack.
    void concurrentRequestsTellARefusedSessionOnce()
    {
        signIn();
        qmtest::EventRecorder recorder;
        fx.server->expireAccessTokens();
        fx.server->script(Script::answer(QStringLiteral("auth/refresh"), 403, QJsonObject{{"error", "deletion_pending"}}));
        // The last one reaches its 401 only after the refresh has ended.
        fx.server->script(Script::delayed(QStringLiteral("notifications"), 300));
        std::vector<QCoro::Task<QJsonObject>> calls;
        for (const char *path : {"me", "overview", "billing", "notifications"})
            calls.push_back(Api::getJson(QString::fromLatin1(path)));
        for (auto &c : calls)
            QCOMPARE(qmtest::apiErrorOf(qmtest::failureOf(std::move(c))).status, 401);
        // The four calls have ended by now, so the wait is only for the events. The exact
        // comparison that follows also fails on a third event or on the wrong order.
        QTRY_VERIFY(recorder.events.size() >= 2);
        QCOMPARE(recorder.events, (QList<AppEvent>{AppEvent::deletionPending, AppEvent::sessionExpired}));
    }

    void refreshReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("refreshed");
        QTest::addColumn<QString>("refreshToken"); // stored afterwards
        QTest::newRow("new tokens") << QByteArray(R"({"ok":true,"data":{"accessToken":"A2","refreshToken":"R2"}})") << true << "R2";
        // A reply without a refresh token does not keep the old one: R1 is replaced by an empty
        // text, while the access token is renewed as usual.
        QTest::newRow("no refresh token stores an empty one") << QByteArray(R"({"ok":true,"data":{"accessToken":"A2"}})") << true << "";
        // Here "ok" must be the boolean true. Ordinary replies are read more loosely, and there
        // even ok false still gives the data.
        QTest::newRow("ok as text") << QByteArray(R"({"ok":"true","data":{"accessToken":"A2"}})") << false << "R1";
        QTest::newRow("ok as number") << QByteArray(R"({"ok":1,"data":{"accessToken":"A2"}})") << false << "R1";
        // An empty access token is no renewal. Storing it would replace a token that may still
        // work with one that cannot, so A1 and R1 both stay.
        QTest::newRow("empty access token") << QByteArray(R"({"ok":true,"data":{"accessToken":""}})") << false << "R1";
        QTest::newRow("data not a map") << QByteArray(R"({"ok":true,"data":"A2"})") << false << "R1";
        QTest::newRow("no envelope") << QByteArray(R"({"accessToken":"A2"})") << false << "R1";
    }
    void refreshReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, refreshed);
        QFETCH(QString, refreshToken);
        // The session is set directly, without a sign-in, so the tokens before the refresh are
        // known: A1 and R1 remain when a reply is not accepted.
        AuthStore::instance().setSession(QJsonObject{{"accessToken", "A1"},
                                                     {"refreshToken", "R1"},
                                                     {"user", QJsonObject{{"email", qmtest::kEmail}}},
                                                     {"org", QJsonObject{{"id", "org_anatolia"}}}});
        fx.server->script(qmtest::scripted(QStringLiteral("auth/refresh"), 200, body));
        QCOMPARE(qmtest::wait(Api::refreshSession()), refreshed);
        QCOMPARE(*AuthStore::instance().value().token, refreshed ? QStringLiteral("A2") : QStringLiteral("A1"));
        QCOMPARE(*AuthStore::instance().value().refreshToken, refreshToken);
        // "org" absent keeps the current organisation.
        QCOMPARE(AuthStore::instance().value().org->value("id").toString(), QStringLiteral("org_anatolia"));
    }

    // Only the service's refusal of the refresh token ends the session. Without an answer
    // the session and its stored entry stay as they were, every request that waited for
    // the refresh fails with the outage's own error, and the next 401 refreshes again.
    void anOutageKeepsTheSession_data() { qmtest::refreshAnswerRows(); }
    void anOutageKeepsTheSession()
    {
        QFETCH(QString, answer);
        QFETCH(bool, signedOut);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, messageKey);
        using namespace std::chrono_literals;
        // The stalled row lasts until the client's own limit ends it, so it gets 1500 ms. The
        // client is replaced before signing in, so that the sign-in and the requests below go
        // through the same one.
        if (answer == QLatin1String("stall"))
            fx.useClient({.requestTimeout = 1500ms});
        signIn();
        // The entry must have been written before it is read as the "before" state. Otherwise the
        // comparison at the end could be made with an empty text.
        qmtest::wait(AuthStore::instance().settled());
        const QString stored = fx.storage.entries.value("qm.auth");
        const auto before = AuthStore::instance().value();
        QVERIFY(!stored.isEmpty());
        qmtest::EventRecorder recorder;
        fx.server->expireAccessTokens();
        fx.server->script(qmtest::refreshAnswer(answer));

        std::vector<QCoro::Task<QJsonObject>> calls;
        for (const char *path : {"me", "overview", "sites"})
            calls.push_back(Api::getJson(QString::fromLatin1(path)));
        for (auto &c : calls) {
            const ApiError e = qmtest::apiErrorOf(qmtest::failureOf(std::move(c)));
            // When the service did refuse the token, each call fails with its own 401, and the
            // outage's code and message do not apply.
            if (signedOut) {
                QCOMPARE(e.status, 401);
                continue;
            }
            QCOMPARE(e.status, status);
            QCOMPARE(e.code, code);
            QCOMPARE(e.message, qm::i18n::tr(messageKey));
        }
        // One refresh for the three (a closed connection is sent once more by QtNetwork).
        const int refreshes = int(fx.requests("auth/refresh").size());
        QCOMPARE(refreshes, answer == QLatin1String("drop") ? 2 : 1);
        qmtest::wait(AuthStore::instance().settled());
        if (signedOut) {
            QCOMPARE(AuthStore::instance().value().status, qm::AuthStatus::signedOut);
            QVERIFY(!fx.storage.entries.contains("qm.auth"));
            QTRY_COMPARE(recorder.events, QList<AppEvent>{AppEvent::sessionExpired}); // told in a later turn
            return;
        }
        QCOMPARE(AuthStore::instance().value().status, qm::AuthStatus::signedIn);
        QCOMPARE(AuthStore::instance().value().token, before.token);
        QCOMPARE(AuthStore::instance().value().refreshToken, before.refreshToken);
        QCOMPARE(fx.storage.entries.value("qm.auth"), stored);
        QVERIFY(recorder.events.isEmpty());

        // The service answers again: the next 401 starts a refresh of its own.
        fx.server->clearScripts();
        // The expired access token is still in the store, so this call gets a 401 first and can
        // succeed only by way of a new refresh. A failed refresh that was remembered would make it
        // fail here.
        QCOMPARE(qmtest::wait(Api::getJson(QStringLiteral("me"))).value("user").toObject().value("email").toString(), qmtest::kEmail);
        QCOMPARE(fx.requests("auth/refresh").size(), refreshes + 1);
        QCOMPARE(fx.requests("auth/refresh").last().status, 200);
        QVERIFY(AuthStore::instance().value().token != before.token);
        QVERIFY(recorder.events.isEmpty());
    }

    // Two programs on one stored session: the other one renewed it first, so the service
    // refuses the refresh token this one holds. With the same account's newer tokens stored
    // it goes on with them; with another account's it ends only its own session; with none
    // stored (signed out there) it is signed out too.
    void aRefreshRefusedAfterAnotherProgramRenewed_data()
    {
        QTest::addColumn<QString>("left"); // what the other program left in secure storage
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("its renewed session") << "renewed" << true;
        QTest::newRow("another account's session") << "other account" << false;
        QTest::newRow("nothing") << "nothing" << false;
    }
    void aRefreshRefusedAfterAnotherProgramRenewed()
    {
        QFETCH(QString, left);
        QFETCH(bool, goesOn);
        signIn();
        qmtest::wait(AuthStore::instance().settled());
        const qm::AuthState mine = AuthStore::instance().value();
        // The tokens expire before the other program renews. In the opposite order its new access
        // token would be expired as well, and the row that goes on could not succeed with it.
        fx.server->expireAccessTokens();
        // A second client on the same service plays the other program. Its transport is used
        // directly, so the new tokens come back as a plain reply and do not enter this process's
        // AuthStore.
        qm::ApiClient other(fx.clientOptions());
        const QJsonObject body{{"refreshToken", *mine.refreshToken}, {"appVersion", "1.3.2"}};
        const qm::api::Reply renewal =
            qmtest::wait(other.transport().transfer("POST", QStringLiteral("auth/refresh"), QJsonDocument(body).toJson(), false));
        QCOMPARE(renewal.status, 200);
        const QJsonObject tokens = renewal.body[QStringLiteral("data")].toObject();
        QJsonObject user = *mine.user;
        // Only the user's id changes. The tokens stored with it would still work, so it is the
        // account that must keep this program from taking them over.
        if (left == QLatin1String("other account"))
            user.insert(QStringLiteral("id"), QStringLiteral("usr_someone_else"));
        // Builds the stored text from this program's own state with the new tokens put in, so it
        // has the form the store reads back.
        const QString theirs = QString::fromUtf8(mine.copyWith({.token = tokens[QStringLiteral("accessToken")].toString(),
                                                                .refreshToken = tokens[QStringLiteral("refreshToken")].toString(),
                                                                .user = user})
                                                     .toJsonText());
        if (left == QLatin1String("nothing"))
            fx.storage.entries.remove(QStringLiteral("qm.auth"));
        else
            fx.storage.entries.insert(QStringLiteral("qm.auth"), theirs);
        fx.server->clearLog();
        qmtest::EventRecorder recorder;

        auto call = Api::getJson(QStringLiteral("me"));
        if (goesOn) {
            QCOMPARE(qmtest::wait(std::move(call)).value("user").toObject().value("email").toString(), qmtest::kEmail);
            QCOMPARE(AuthStore::instance().value().status, qm::AuthStatus::signedIn);
            QCOMPARE(*AuthStore::instance().value().refreshToken, tokens[QStringLiteral("refreshToken")].toString());
            // The retry must use the access token found in storage, the one the other program
            // received, and not one from a refresh of its own.
            QCOMPARE(fx.requests("me").last().header("authorization"),
                     "Bearer " + tokens[QStringLiteral("accessToken")].toString().toUtf8());
        } else {
            QCOMPARE(qmtest::apiErrorOf(qmtest::failureOf(std::move(call))).status, 401);
            QCOMPARE(AuthStore::instance().value().status, qm::AuthStatus::signedOut);
            QTRY_COMPARE(recorder.events, QList<AppEvent>{AppEvent::sessionExpired});
        }
        // The one refused refresh and no more: the stored refresh token is taken over together
        // with its access token and is not spent on another renewal.
        QCOMPARE(fx.requests("auth/refresh").size(), 1);
        qmtest::wait(AuthStore::instance().settled());
        // What the other program stored stays as it left it.
        QCOMPARE(fx.storage.entries.value(QStringLiteral("qm.auth")), left == QLatin1String("nothing") ? QString() : theirs);
    }

    void noRefreshTokenMeansNoRefreshRequest()
    {
        // Nobody has signed in since the fixture was reset, so there is no refresh token. The
        // answer is false straight away, and the log shows that the service was not asked.
        QCOMPARE(qmtest::wait(Api::refreshSession()), false);
        QVERIFY(fx.server->log().isEmpty());
    }

    void only401sOnOtherPathsWithATokenRefresh_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("config") << "config" << false;
        QTest::newRow("config with a query") << "config?platform=windows" << false;
        // The exemption goes by how the path begins, so "configurations/5" falls under "config"
        // although it is another path.
        QTest::newRow("longer path starting with config") << "configurations/5" << false;
        QTest::newRow("auth/forgot") << "auth/forgot" << false;
        // The leading slash is dropped before the path is compared, so this one is exempt like
        // "auth/forgot".
        QTest::newRow("auth/cancel-deletion") << "/auth/cancel-deletion" << false;
        QTest::newRow("me") << "me" << true;
        // The word stands later in the path and not at its start, so the 401 does lead to a
        // refresh.
        QTest::newRow("a path merely holding an exempt word") << "sites/config" << true;
    }
    void only401sOnOtherPathsWithATokenRefresh()
    {
        QFETCH(QString, path);
        QFETCH(bool, refreshes);
        signIn();
        qmtest::EventRecorder recorder;
        // A script is matched by the bare path, so the slash and the query are cut off first:
        // "config?platform=windows" becomes "config", and "/auth/cancel-deletion" becomes
        // "auth/cancel-deletion".
        Script s = Script::answer(path.mid(path.startsWith('/') ? 1 : 0).section('?', 0, 0), 401, QJsonObject{{"error", "unauthorized"}});
        fx.server->script(s);
        qmtest::failureOf(Api::getJson(path));
        QCOMPARE(fx.requests("auth/refresh").size(), refreshes ? 1 : 0);
        // Signed in in both cases: an exempt 401 leaves the session alone, and in the other rows
        // the refresh succeeds.
        QCOMPARE(AuthStore::instance().value().status, qm::AuthStatus::signedIn);
        qmtest::expectNothingFor(20);
        QVERIFY(recorder.events.isEmpty());
    }

    void a401WithoutATokenFailsWithoutRefreshing()
    {
        qmtest::EventRecorder recorder;
        const ApiError e = qmtest::apiErrorOf(qmtest::failureOf(Api::getJson(QStringLiteral("me"))));
        QCOMPARE(e.status, 401);
        QCOMPARE(fx.requests("auth/refresh").size(), 0);
        // Sent once only. Without a token there is nothing to renew, so a second attempt would end
        // in the same way.
        QCOMPARE(fx.requests("me").size(), 1);
        QVERIFY(fx.requests("me").first().header("authorization").isEmpty());
        qmtest::expectNothingFor(20);
        QVERIFY(recorder.events.isEmpty());
    }

    // The bearer and the refresh token never leave the service's origin: a redirect to
    // another one (here another port) ends the request as the service's failure, and the
    // other origin sees nothing; a redirect within the origin is followed.
    void redirects_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("sameOrigin");
        for (int status : {301, 302, 307, 308}) {
            QTest::addRow("%d to another port", status) << status << false;
            QTest::addRow("%d within the origin", status) << status << true;
        }
    }
    void redirects()
    {
        QFETCH(int, status);
        QFETCH(bool, sameOrigin);
        signIn();
        qm::standin::Server other;
        // Port 0 lets the system choose a free port, so this server has the same host but another
        // origin. The call returns the chosen port, and 0 means that it could not listen.
        QVERIFY(other.listen(0) != 0);
        const QString origin = sameOrigin ? fx.server->origin() : other.origin();
        // The target is a full address, so the row's origin decides where the redirect leads. The
        // path below it is the same in both cases.
        const auto redirect = [&](const QString &from, const QString &to) {
            Script s = qmtest::scripted(from, status, QByteArray());
            s.headers = {{"location", (origin + QStringLiteral("/api/mobile/v1/") + to).toUtf8()}};
            fx.server->script(s);
        };
        redirect(QStringLiteral("sites"), QStringLiteral("overview"));
        if (sameOrigin) {
            QVERIFY(!qmtest::wait(Api::getJson(QStringLiteral("sites"))).isEmpty());
            QCOMPARE(fx.requests("overview").size(), 1);
            // Within the origin the second request still needs the bearer, or the service would
            // answer it with 401.
            QCOMPARE(fx.requests("overview").first().header("authorization"), "Bearer " + AuthStore::instance().value().token->toUtf8());
            return;
        }
        const ApiError e = qmtest::apiErrorOf(qmtest::failureOf(Api::getJson(QStringLiteral("sites"))));
        // The redirect's own status, such as 302, is reported as the error, with the generic code
        // and message because the body is empty.
        QCOMPARE(e.status, status);
        QCOMPARE(e.code, QStringLiteral("error"));
        QCOMPARE(e.message, qm::i18n::tr(QStringLiteral("errors.generic")));
        QCOMPARE(AuthStore::instance().value().status, qm::AuthStatus::signedIn);

        // The refresh carries the refresh token in its body. A redirect is no refusal of it:
        // the request fails with the redirect, and the session stays.
        fx.server->expireAccessTokens();
        // "overview" now gets a 401 and starts a refresh, and that refresh is redirected to the
        // other port. Following a 307 or 308 would send the body again, with the refresh token in
        // it.
        redirect(QStringLiteral("auth/refresh"), QStringLiteral("auth/refresh"));
        QCOMPARE(qmtest::apiErrorOf(qmtest::failureOf(Api::getJson(QStringLiteral("overview")))).status, status);
        QCOMPARE(AuthStore::instance().value().status, qm::AuthStatus::signedIn);
        QCOMPARE(fx.requests("auth/refresh").size(), 1);
        QVERIFY2(other.log().isEmpty(), qPrintable(other.log().value(0).method + QLatin1Char(' ') + other.log().value(0).path));
    }

    void transportFailures_data()
    {
        QTest::addColumn<bool>("slow");
        QTest::addColumn<QString>("code");
        QTest::newRow("no answer in time") << true << "timeout";
        QTest::newRow("connection closed") << false << "offline";
    }
    void transportFailures()
    {
        QFETCH(bool, slow);
        QFETCH(QString, code);
        using namespace std::chrono_literals;
        // A dropped connection must fail as one however long the stand-in takes to drop it.
        const std::chrono::milliseconds timeout = slow ? 300ms : 60s;
        fx.useClient({.requestTimeout = timeout, .streamTimeout = timeout});
        // Every time: QtNetwork sends the dropped request again by itself, once or more.
        fx.server->script(slow ? Script::delayed(QStringLiteral("overview"), 1500) : Script::dropped(QStringLiteral("overview")).repeat(0));
        const ApiError e = qmtest::apiErrorOf(qmtest::failureOf(Api::getJson(QStringLiteral("overview"))));
        // Status 0 stands for no reply at all. The code tells the two cases apart, while the user
        // reads the same offline message for both.
        QCOMPARE(e.status, 0);
        QCOMPARE(e.code, code);
        QCOMPARE(e.message, qm::i18n::tr(QStringLiteral("errors.offline")));
    }

    // A client a test owns keeps its settings to itself: the run's client is untouched.
    void anOwnedClientKeepsItsTimeoutsToItself()
    {
        using namespace std::chrono_literals;
        signIn();
        qm::ApiClient own(fx.clientOptions({.requestTimeout = 300ms, .streamTimeout = 300ms}));
        // The delay of 1000 ms lies beyond the 300 ms of the owned client but within the limit of
        // the run's client, so the same delay fails one and not the other.
        fx.server->script(Script::delayed(QStringLiteral("overview"), 1000));
        const ApiError e = qmtest::apiErrorOf(qmtest::failureOf(own.request("GET", QStringLiteral("overview"), std::nullopt)));
        QCOMPARE(e.code, QStringLiteral("timeout"));
        fx.server->script(Script::delayed(QStringLiteral("overview"), 1000));
        QVERIFY(!qmtest::wait(Api::getJson(QStringLiteral("overview"))).isEmpty());
        // One request from each client. The one that timed out had also reached the service.
        QCOMPARE(fx.requests("overview").size(), 2);
    }

    // A client that ends with requests under way ends them: each waiting caller resumes with
    // the offline error, a caller that resumes and asks again is refused without a request,
    // and the assistant's stream ends the same way.
    void anEndingClientEndsItsRequests()
    {
        // Held by pointer so that the test can end the client at a chosen moment, with the
        // requests still open.
        auto own = std::make_unique<qm::ApiClient>(fx.clientOptions());
        // Two tasks ask for "overview", so the stall must hold every time and not only for the
        // first request.
        for (const char *path : {"overview", "assistant"})
            fx.server->script(Script::stalled(QString::fromLatin1(path)).repeat(0));
        const auto a = qmtest::startTask(own->request("GET", QStringLiteral("overview"), std::nullopt));
        const auto b = qmtest::startTask(askAgainAfterAFailure(own.get()));
        const auto c = qmtest::startTask(streamEvents(own.get()));
        // The requests must have reached the service before the client ends. Otherwise the test
        // might only show that requests which never started are given up.
        QTRY_COMPARE(fx.requests("overview").size(), 2);
        QTRY_COMPARE(fx.requests("assistant").size(), 1);
        QVERIFY(!a.outcome->finished && !b.outcome->finished && !c.outcome->finished);

        own.reset();
        // Checked right after the reset, with no turn of the event loop between: the callers are
        // resumed while the client is being destroyed, not some time later.
        QVERIFY(a.outcome->finished && b.outcome->finished && c.outcome->finished);
        // For the second task this is the failure of its later request for "sites", since it
        // swallowed the first one. It too is the offline error and not a use of a client that is
        // gone.
        for (const std::exception_ptr &failure : {a.outcome->failure, b.outcome->failure, c.outcome->failure}) {
            const ApiError e = qmtest::apiErrorOf(failure);
            QCOMPARE(e.status, 0);
            QCOMPARE(e.code, QStringLiteral("offline"));
            QCOMPARE(e.message, qm::i18n::tr(QStringLiteral("errors.offline")));
        }
        QCOMPARE(fx.requests("sites").size(), 0);
    }

    void errorMessageOfOtherFailuresIsGeneric()
    {
        const QString generic = qm::i18n::tr(QStringLiteral("errors.generic"));
        QCOMPARE(qm::client::errorMessage(std::make_exception_ptr(std::runtime_error("disk"))), generic);
        // An ApiError without a message falls back to the generic one, so the user sees some text
        // even when the error brings none.
        QCOMPARE(qm::client::errorMessage(std::make_exception_ptr(ApiError(401, "unauthorized", QString()))), generic);
        // In C++ anything can be thrown, so a failure that is not a std::exception, here an int,
        // must be handled as well.
        QCOMPARE(qm::client::errorMessage(std::make_exception_ptr(42)), generic);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so no other file compiles its moc output. It
// is included below, after the class, because it needs the full definition.
QM_TEST_MAIN(ApiClientTest)
#include "api_client_test.moc"
