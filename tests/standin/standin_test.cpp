// The stand-in service over real loopback HTTP: sign-in, bearer checks, refresh after expiry,
// scripted answers, the streamed assistant reply and the request log.
#include "test_main.h"
#include "standin/server.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using qm::standin::Script;
using qm::standin::Server;

namespace {

// One finished exchange, copied out of the reply so that it outlives it. A status of 0 means that
// no HTTP status arrived, because the missing attribute converts to 0; the dropped-connection test
// relies on this to tell "no answer" from an error answer.
struct Answer {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    qint64 elapsedMs = 0;

    // A body that is not a JSON object, such as "not json at all", gives an empty object, so a
    // later lookup fails its comparison instead of stopping the parse.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    // The payload inside the service's envelope. It is undefined when the answer has none, and
    // toObject() or toArray() on it then gives an empty value.
    QJsonValue data() const { return json().value("data"); }
};

} // namespace

// All tests share one server and one network manager, and init() resets the server before each of
// them. Most tests sign in, send requests through send() and compare the answers; those that need
// a timeout or the single arrivals of a stream drive the QNetworkReply themselves. Faults are set
// up with script(), and the request log shows what the server received.
class StandinTest : public QObject {
    Q_OBJECT

private:
    // Declared before net_ and therefore destroyed after it, so replies still owned by the manager
    // go while the server exists.
    Server server_;
    QNetworkAccessManager net_;

    // The path is appended to the API base as it stands, so it is given without a leading slash,
    // and it may carry a query. Tests that need more than send() offers start from this request
    // and adjust it.
    QNetworkRequest request(const QString &path, const QString &token = {}) const
    {
        QNetworkRequest r(QUrl(server_.apiBase() + path));
        r.setRawHeader("accept", "application/json");
        r.setRawHeader("accept-language", "en");
        r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // An empty token leaves the header out altogether instead of sending an empty bearer,
        // which is how a call without credentials is made.
        if (!token.isEmpty())
            r.setRawHeader("authorization", "Bearer " + token.toUtf8());
        return r;
    }

    // Sends one request and blocks, with the event loop running, until it finishes or 10 seconds
    // have passed. HTTP error statuses are returned like any other answer, so the caller checks
    // both status and error.
    Answer send(const QByteArray &method, const QString &path, const QString &token = {}, const QJsonObject &body = {})
    {
        QElapsedTimer clock;
        clock.start();
        // A GET goes out without a body. Other methods carry at least "{}", as an empty object is
        // still serialised.
        const QByteArray payload = method == "GET" ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        QNetworkReply *reply = net_.sendCustomRequest(request(path, token), method, payload);
        // The spy only sees signals emitted after it is made. A reply that had already finished
        // would make wait() sit out the full 10 seconds, hence the check first.
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait(10000);
        // Braced initialisers run from left to right, so the clock is read last and the time
        // covers the whole exchange, including a scripted delay.
        Answer a{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), reply->error(), clock.elapsed()};
        reply->deleteLater();
        return a;
    }

    // Returns the session from the login answer. A refused sign-in gives an empty object, so the
    // token taken from it is empty and the failure shows up as a 401 in the caller's next request,
    // not here.
    QJsonObject signIn(const QString &email, const QString &password)
    {
        const auto a = send("POST", "auth/login", {}, {{"email", email}, {"password", password}});
        return a.data().toObject();
    }

private slots:
    // A failure here keeps the other tests from running, since none of them means anything without
    // a listening server and readable fixtures.
    void initTestCase()
    {
        QVERIFY(server_.listen() != 0);
        QCOMPARE(server_.fixturesError(), QString());
    }
    // Qt Test calls this before each test function and each data row, so a script with unlimited
    // repeats or a changed config set in one row is not carried into the next. Tests sign in
    // afresh and do not share tokens.
    void init() { server_.reset(); }

    // The error column stays empty in the rows that expect 200, where signInOutcomes() does not
    // read it.
    void signInOutcomes_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("demo") << "demo@quillmor.example"
                              << "demo-pass-2026" << 200 << "";
        QTest::newRow("e-mail in capitals") << "Demo@Quillmor.Example"
                                            << "demo-pass-2026" << 200 << "";
        QTest::newRow("wrong password") << "demo@quillmor.example"
                                        << "demo-pass-2025" << 401 << "invalid_credentials";
        // A known account in a closed state gets 403 with its own code, so a client can tell it
        // from wrong credentials, which get 401.
        QTest::newRow("deletion pending") << "pending@quillmor.example"
                                          << "pending-pass-2026" << 403 << "deletion_pending";
        // An empty password counts as a malformed request, 400, and not as a wrong password.
        QTest::newRow("no password") << "demo@quillmor.example"
                                     << "" << 400 << "invalid_request";
    }

    // Checks both shapes of the envelope: a refusal has ok false, an error code and a message that
    // is not empty; a success has ok true and the session under data.
    void signInOutcomes()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, error);
        const auto a = send("POST", "auth/login", {}, {{"email", email}, {"password", password}});
        QCOMPARE(a.status, status);
        if (status != 200) {
            QCOMPARE(a.json().value("ok"), QJsonValue(false));
            QCOMPARE(a.json().value("error").toString(), error);
            QVERIFY(!a.json().value("message").toString().isEmpty());
            return;
        }
        const auto session = a.data().toObject();
        QCOMPARE(a.json().value("ok"), QJsonValue(true));
        QVERIFY(!session.value("accessToken").toString().isEmpty());
        QVERIFY(!session.value("refreshToken").toString().isEmpty());
        // Both successful rows expect this spelling, so the row in capitals also shows that case
        // is ignored and that the answer does not echo what was typed.
        QCOMPARE(session.value("user").toObject().value("email").toString(), QString("demo@quillmor.example"));
        QCOMPARE(session.value("org").toObject().value("role").toString(), QString("owner"));
        QCOMPARE(session.value("orgs").toArray().size(), 2);
    }

    // Goes from no header, to a token the server never issued, to an issued one, so that the final
    // 200 can only come from the token itself.
    void bearerIsChecked()
    {
        QCOMPARE(send("GET", "sites").status, 401);
        const auto bad = send("GET", "sites", "at_not-issued-here");
        QCOMPARE(bad.status, 401);
        QCOMPARE(bad.json().value("error").toString(), QString("unauthorized"));
        const auto token = signIn("demo@quillmor.example", "demo-pass-2026").value("accessToken").toString();
        const auto good = send("GET", "sites", token);
        QCOMPARE(good.status, 200);
        QCOMPARE(good.data().toArray().size(), 12);
    }

    void refreshWorksAfterExpiry()
    {
        const auto session = signIn("demo@quillmor.example", "demo-pass-2026");
        const QString refreshToken = session.value("refreshToken").toString();
        // Only access tokens are expired: the next call gets 401 while the refresh token taken
        // earlier still works.
        server_.expireAccessTokens();
        QCOMPARE(send("GET", "me", session.value("accessToken").toString()).status, 401);

        // appVersion is optional: the last refresh in this test leaves it out and succeeds as
        // well.
        const auto renewed = send("POST", "auth/refresh", {}, {{"refreshToken", refreshToken}, {"appVersion", "1.3.2"}});
        QCOMPARE(renewed.status, 200);
        const auto tokens = renewed.data().toObject();
        QCOMPARE(tokens.value("org").toObject().value("id").toString(), QString("org_anatolia"));
        const auto me = send("GET", "me", tokens.value("accessToken").toString());
        QCOMPARE(me.status, 200);
        QCOMPARE(me.data().toObject().value("user").toObject().value("name").toString(), QString("Derya Aksoy"));
        // The refresh token is rotated: the old one no longer works, the new one does.
        QCOMPARE(send("POST", "auth/refresh", {}, {{"refreshToken", refreshToken}}).status, 401);
        // Runs after the old token was refused, so it also shows that replaying a used token does
        // not cancel its successor.
        QCOMPARE(send("POST", "auth/refresh", {}, {{"refreshToken", tokens.value("refreshToken")}}).status, 200);
    }

    // The read comes first to prove that the token is valid and the site visible to this account.
    // The 403 on the crawl can then only concern the right to write.
    void viewerCannotWrite()
    {
        const auto token = signIn("viewer@quillmor.example", "viewer-pass-2026").value("accessToken").toString();
        QCOMPARE(send("GET", "sites/5e1a0000000e", token).status, 200);
        const auto write = send("POST", "sites/5e1a0000000e/crawl", token);
        QCOMPARE(write.status, 403);
        QCOMPARE(write.json().value("error").toString(), QString("forbidden"));
    }

    void scriptAppliesToTheNextRequestOnly()
    {
        const auto token = signIn("demo@quillmor.example", "demo-pass-2026").value("accessToken").toString();
        // A string body is sent as it is, without the JSON envelope. With no repeat count set, the
        // script is used up by one request.
        auto s = Script::answer("overview", 503, QStringLiteral("not json at all"));
        s.delayMs = 300;
        server_.script(s);
        const auto first = send("GET", "overview", token);
        QCOMPARE(first.status, 503);
        QCOMPARE(first.body, QByteArray("not json at all"));
        // The limit is 20 ms below the scripted 300 ms, which leaves room for timers that fire
        // slightly early.
        QVERIFY2(first.elapsedMs >= 280, qPrintable(QString::number(first.elapsedMs)));
        const auto second = send("GET", "overview", token);
        QCOMPARE(second.status, 200);
        QCOMPARE(second.data().toObject().value("sites").toInt(), 12);
        // A scripted method leaves the other methods alone.
        server_.script(Script::answer("sites", 429, QJsonObject{{"error", "rate_limited"}}).onMethod("POST"));
        // The GET must not use up the POST script either: the 429 on the next line shows that it
        // was still waiting.
        QCOMPARE(send("GET", "sites", token).status, 200);
        QCOMPARE(send("POST", "sites", token, {{"name", "x"}}).status, 429);
    }

    // A distinct script gives every answer bytes of its own, of the same length, that differ
    // only in the "served" serial at their end; the rest of the answer is unchanged.
    void distinctAnswers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("script"); // as POST /__standin/script takes it
        const QJsonObject list{{"ok", true}, {"data", QJsonArray{1, 2, 3}}};
        // A times value of 0 keeps the script in force for every request, which is needed because
        // two answers are compared.
        QTest::newRow("scripted list") << "sites"
                                       << QJsonObject{{"path", "sites"}, {"status", 200}, {"body", list}, {"times", 0}, {"distinct", true}};
        QTest::newRow("scripted empty object")
            << "me" << QJsonObject{{"path", "me"}, {"status", 200}, {"body", QJsonObject{}}, {"times", 0}, {"distinct", true}};
        // Without a status or body in the script, the service builds its usual answer and only the
        // serial is added.
        QTest::newRow("the normal answer") << "config" << QJsonObject{{"path", "config"}, {"times", 0}, {"distinct", true}};
    }
    void distinctAnswers()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, script);
        // Has to be fetched before the script is set, since the script would alter every later
        // answer. It is compared only in the row without a scripted body.
        const auto plain = send("GET", path); // unscripted
        server_.script(Script::fromJson(script));
        // No token is sent, yet "sites" and "me" answer 200 here: a scripted answer comes before
        // the bearer check.
        const auto first = send("GET", path);
        const auto second = send("GET", path);
        QCOMPARE(first.status, 200);
        QCOMPARE(second.status, 200);
        QVERIFY(first.body != second.body);
        QCOMPARE(first.body.size(), second.body.size());
        // A JSON object opens with a brace, so the key cannot stand at 0, and the test for more
        // than 0 also catches the -1 of a missing key.
        const qsizetype at = first.body.indexOf("\"served\"");
        QVERIFY2(at > 0, first.body.constData());
        QCOMPARE(first.body.left(at), second.body.left(at));
        for (const Answer &a : {first, second}) {
            QJsonObject rest = a.json();
            // take() removes the serial while checking it, so that what is left can be compared as
            // a whole object.
            QVERIFY(rest.take("served").isString());
            // A scripted body as scripted, the normal answer as the service gives it.
            QCOMPARE(rest, script.contains("body") ? script.value("body").toObject() : plain.json());
        }
    }

    void droppedConnectionGivesNoReply()
    {
        // QtNetwork sends the request again on a connection closed without an answer, once
        // or, as the timing falls, up to three times: each attempt is dropped.
        server_.script(Script::dropped("config").repeat(0));
        const auto lost = send("GET", "config");
        QCOMPARE(lost.status, 0);
        QCOMPARE(lost.error, QNetworkReply::RemoteHostClosedError);
        const auto attempts = server_.requests("config");
        // The number of attempts depends on QtNetwork's retries, so the test asks for at least one
        // and checks that each was logged with status 0.
        QVERIFY(!attempts.isEmpty());
        for (const auto &r : attempts)
            QCOMPARE(r.status, 0);
        // The script repeats without limit, so the next request would be dropped too if it were
        // not cleared.
        server_.clearScripts();
        QCOMPARE(send("GET", "config").status, 200);
    }

    // A stalled request gets nothing until the client gives up, and is not carried out: the
    // refresh token it carried still works afterwards (a delayed refresh would have rotated it).
    void stalledRequestIsHeldOpenAndNotCarriedOut()
    {
        const QString refresh = signIn("demo@quillmor.example", "demo-pass-2026").value("refreshToken").toString();
        QVERIFY(!refresh.isEmpty());
        server_.script(Script::stalled("auth/refresh"));
        // Built by hand because send() sets no transfer timeout and would wait its full 10
        // seconds.
        QNetworkRequest r = request("auth/refresh");
        // When the timeout runs out Qt aborts the transfer, which gives the OperationCanceledError
        // expected below.
        r.setTransferTimeout(600);
        QElapsedTimer clock;
        clock.start();
        QNetworkReply *reply = net_.post(r, QJsonDocument(QJsonObject{{"refreshToken", refresh}}).toJson());
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(10000));
        reply->deleteLater();
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 0);
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        // Proves that the client's own timeout ended the request and not an early close by the
        // server; 50 ms are allowed for timer tolerance.
        QVERIFY2(clock.elapsed() >= 550, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(server_.requests("auth/refresh").size(), 1);
        // The request is logged although it was never answered, and status 0 marks that.
        QCOMPARE(server_.requests("auth/refresh").first().status, 0);
        // The stall applied to one request only, so this one reaches the real refresh.
        QCOMPARE(send("POST", "auth/refresh", {}, {{"refreshToken", refresh}}).status, 200);
    }

    // Drives the server through its control addresses, as a separate process would, and then
    // compares with the state read directly from server_.
    void controlOverHttp()
    {
        // Control addresses hang off the origin, not the API base, and need no token. The lambda
        // returns only "data" and does not check the status, so a refused control call shows up in
        // the comparisons that follow.
        auto control = [this](const QByteArray &method, const QString &what, const QByteArray &body = {}) {
            QNetworkRequest r(QUrl(server_.origin() + "/__standin/" + what));
            r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            QNetworkReply *reply = net_.sendCustomRequest(r, method, body);
            QSignalSpy done(reply, &QNetworkReply::finished);
            done.wait(5000);
            reply->deleteLater();
            return QJsonDocument::fromJson(reply->readAll()).object().value("data");
        };
        control("POST", "script", R"({"path":"config","method":"GET","status":418,"body":{"error":"teapot"}})");
        control("PUT", "config", R"({"maintenance":{"enabled":true,"message":"Bakım"}})");
        // The order matters: the first GET uses up the one-time script, and the second reaches the
        // real answer with the changed config.
        QCOMPARE(send("GET", "config").json().value("error").toString(), QString("teapot"));
        QCOMPARE(send("GET", "config").data().toObject().value("maintenance").toObject().value("message").toString(), QString("Bakım"));
        const auto log = control("GET", "log?path=config").toArray();
        // Only the two API calls count. The control request that set the config is not logged
        // under this path.
        QCOMPARE(log.size(), 2);
        QCOMPARE(log.first().toObject().value("status").toInt(), 418);
        QCOMPARE(log.first().toObject().value("headers").toObject().value("accept").toString(), QString("application/json"));
        control("POST", "reset");
        // Read directly from the server, since another request could add to the log being checked.
        QCOMPARE(server_.log().size(), 0);
        QCOMPARE(server_.config().value("maintenance").toObject().value("enabled").toBool(), false);
    }

    void assistantStreamsInChunks()
    {
        const auto token = signIn("demo@quillmor.example", "demo-pass-2026").value("accessToken").toString();
        // The pause between steps keeps the chunks from merging into one read, which the count of
        // at least 3 arrivals depends on.
        server_.setStreamStepDelay(80);
        const QJsonObject body{{"messages", QJsonArray{QJsonObject{{"role", "user"}, {"content", "How are we doing?"}}}},
                               {"model", QJsonValue::Null},
                               {"locale", "en"}};
        QNetworkReply *reply = net_.post(request("assistant", token), QJsonDocument(body).toJson());
        QList<QByteArray> arrivals;
        // Each signal drains the buffer, so one list entry is one arrival. An entry may hold part
        // of an event or several of them.
        connect(reply, &QIODevice::readyRead, this, [&] { arrivals.append(reply->readAll()); });
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(5000));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QVERIFY2(arrivals.size() >= 3, qPrintable(QString::number(arrivals.size())));
        // Joined before splitting, because arrivals need not end at line breaks.
        const auto lines = arrivals.join().split('\n');
        QCOMPARE(lines.last(), QByteArray()); // every event ends with a newline
        QCOMPARE(QJsonDocument::fromJson(lines.first()).object().value("type").toString(), QString("step"));
        // The last event is second from the end, as the closing newline leaves an empty piece:
        // "a\nb\n" splits into "a", "b" and "".
        const auto done_ = QJsonDocument::fromJson(lines.at(lines.size() - 2)).object();
        QCOMPARE(done_.value("type").toString(), QString("done"));
        // The request sent a null model, so this name is the service's own choice.
        QCOMPARE(done_.value("model").toString(), QString("quill-pro"));
        reply->deleteLater();

        // Scripted chunks arrive as sent, also when one ends inside a UTF-8 sequence ("ç").
        const QList<QByteArray> parts{"{\"type\":\"step\",\"tools\":[\"a\xC3", "\xA7\"]}\n{\"ty", "pe\":\"done\"}\n"};
        server_.script(Script::stream("assistant", parts, 40));
        QNetworkReply *scripted = net_.post(request("assistant", token), QJsonDocument(body).toJson());
        QList<QByteArray> arrived;
        connect(scripted, &QIODevice::readyRead, this, [&] { arrived.append(scripted->readAll()); });
        QSignalSpy scriptedDone(scripted, &QNetworkReply::finished);
        QVERIFY(scriptedDone.wait(5000));
        // The joined bytes are compared and not the lists, since the network may deliver two of
        // the three parts together.
        QCOMPARE(arrived.join(), parts.join());
        QVERIFY(arrived.size() >= 2);
        scripted->deleteLater();

        // Cut after 30 bytes: the client sees part of the first event, then a broken connection.
        server_.script(Script::cutAt("assistant", 30));
        QNetworkReply *cut = net_.post(request("assistant", token), QJsonDocument(body).toJson());
        QSignalSpy cutDone(cut, &QNetworkReply::finished);
        QVERIFY(cutDone.wait(5000));
        // The status line went out before the cut, so a 200 alone does not prove a complete reply;
        // only the error tells.
        QCOMPARE(cut->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(cut->error() != QNetworkReply::NoError);
        // Nothing read from this reply earlier, so the buffer holds all that arrived. Bytes may be
        // lost when the connection breaks, hence an upper limit and not exactly 30.
        QVERIFY(cut->readAll().size() <= 30);
        cut->deleteLater();
    }

    // The demo a newcomer meets tells one story on every page: a site's "awaiting review"
    // counts what its content list files under review, an issue lists as many addresses as
    // pages it counts, and a keyword's history ends where its row stands.
    void demoDataAgreesWithItself()
    {
        const auto token = signIn("demo@quillmor.example", "demo-pass-2026").value("accessToken").toString();
        // The content statuses that together must equal the site's "review" and "draft" counts. A
        // new status of that stage has to be added here, or the sums part.
        const QStringList reviewStage{"draft", "review", "generating", "idea", "planned"};
        const QJsonArray sites = send("GET", "sites", token).data().toArray();
        QVERIFY(sites.size() >= 12);
        for (const auto &entry : sites) {
            const QString id = entry.toObject().value("id").toString();
            const QJsonObject site = send("GET", "sites/" + id, token).data().toObject();
            const QJsonObject counts = site.value("content").toObject();
            int toReview = 0;
            for (const auto &item : send("GET", "sites/" + id + "/content", token).data().toArray())
                toReview += reviewStage.contains(item.toObject().value("status").toString());
            QVERIFY2(toReview == counts.value("review").toInt() + counts.value("draft").toInt(), qPrintable(id));
            for (const auto &g : site.value("issues").toArray()) {
                const QString code = g.toObject().value("code").toString();
                // The code becomes one path segment, so it is percent-encoded. The limit asks for
                // up to 100 addresses, so the comparison suits issues that count no more than
                // that.
                const QString path = "sites/" + id + "/issues/" + QString::fromLatin1(QUrl::toPercentEncoding(code)) + "?limit=100";
                const QJsonObject detail = send("GET", path, token).data().toObject();
                QVERIFY2(detail.value("urls").toArray().size() == g.toObject().value("count").toInt(), qPrintable(id + " " + code));
            }
            for (const auto &r : send("GET", "sites/" + id + "/keywords", token).data().toObject().value("keywords").toArray()) {
                const QJsonObject row = r.toObject();
                if (row.value("position").isNull())
                    continue;
                const QString where = id + " " + row.value("id").toString();
                const QJsonArray history = send("GET", "sites/" + id + "/keywords/" + row.value("id").toString() + "/history", token)
                                               .data()
                                               .toObject()
                                               .value("history")
                                               .toArray();
                // The comparisons below read the last two entries, so a shorter history must stop
                // the test here.
                QVERIFY2(history.size() >= 2, qPrintable(where));
                const double position = row.value("position").toDouble();
                QVERIFY2(history.last().toObject().value("position").toDouble() == position, qPrintable(where));
                // The change is the previous position minus the current one, so a climb is
                // positive: position 5 with a change of 3 means the entry before was 8.
                QVERIFY2(history.at(history.size() - 2).toObject().value("position").toDouble()
                             == position + row.value("change").toDouble(),
                         qPrintable(where));
                // A smaller position is better, so no entry may lie below the row's best.
                for (const auto &h : history)
                    QVERIFY2(h.toObject().value("position").toDouble() >= row.value("best").toDouble(), qPrintable(where));
            }
        }
    }

    // What the stand-in makes while it runs is dated by the real clock, so it reads as just
    // now; what it works out of the fixtures keeps the fixtures' fixed day.
    void datesOfWhatItMakes_data()
    {
        QTest::addColumn<QString>("made");
        QTest::newRow("session") << "session";
        QTest::newRow("crawl") << "crawl";
        QTest::newRow("notification") << "notification";
    }

    void datesOfWhatItMakes()
    {
        QFETCH(QString, made);
        // One second of slack on each side allows for times written in whole seconds: something
        // made at 12:00:05.7 may read 12:00:05, which is earlier than a start taken at 12:00:05.6.
        const auto before = QDateTime::currentDateTimeUtc().addSecs(-1);
        const auto token = signIn("demo@quillmor.example", "demo-pass-2026").value("accessToken").toString();
        QString at;
        if (made == "session") {
            // Only the session of this sign-in is marked current. If none is, the text stays empty
            // and the validity check below fails.
            for (const auto &v : send("GET", "me/sessions", token).data().toArray())
                if (v.toObject().value("current").toBool())
                    at = v.toObject().value("createdAt").toString();
        } else if (made == "crawl") {
            // The crawl has to be started first, as its start time is read back from the site's
            // running crawl.
            QCOMPARE(send("POST", "sites/5e1a00000001/crawl", token).status, 200);
            at = send("GET", "sites/5e1a00000001", token).data().toObject().value("runningCrawl").toObject().value("startedAt").toString();
        } else {
            // Made directly on the server object, with no request involved; the returned object
            // already carries its date.
            at = server_.addNotification("org_anatolia", {{"title", "Crawl done"}}).value("createdAt").toString();
        }
        const auto time = QDateTime::fromString(at, Qt::ISODate);
        QVERIFY2(time.isValid(), qPrintable(at));
        QVERIFY2(time >= before && time <= QDateTime::currentDateTimeUtc().addSecs(1), qPrintable(at));
        // The traffic of the fixtures still ends on their own day.
        const auto days =
            send("GET", "sites/5e1a00000001/traffic?days=7", token).data().toObject().value("gsc").toObject().value("series").toArray();
        QVERIFY(!days.isEmpty());
        QCOMPARE(days.last().toObject().value("date").toString(), QString("2026-12-15"));
    }

    void logRecordsTheRequest()
    {
        const auto token = signIn("demo@quillmor.example", "demo-pass-2026").value("accessToken").toString();
        // Drops the sign-in request, so the log starts with the call under test.
        server_.clearLog();
        send("POST", "notifications/ntf_ana_1/read?via=test", token, {{"k", "v"}});
        // The filter takes the path without the API prefix or the query, while the entry's own
        // path, checked below, keeps both.
        const auto entries = server_.requests("notifications/ntf_ana_1/read", "POST");
        QCOMPARE(entries.size(), 1);
        const auto &e = entries.first();
        QCOMPARE(e.method, QString("POST"));
        QCOMPARE(e.path, QString("/api/mobile/v1/notifications/ntf_ana_1/read?via=test"));
        QCOMPARE(e.header("authorization"), "Bearer " + token.toUtf8());
        QCOMPARE(e.header("accept-language"), QByteArray("en"));
        QCOMPARE(e.json().value("k").toString(), QString("v"));
        QCOMPARE(e.status, 200);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below; without it the program would not link.
QM_TEST_GUILESS_MAIN(StandinTest)
#include "standin_test.moc"
