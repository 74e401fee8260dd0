// The assistant's newline-delimited stream: the line reader on awkward chunk boundaries,
// and POST "assistant" against the stand-in (events, refresh, failures, cancellation).
#include "test_main.h"
#include "core/api/client.h"
#include "core/api/ndjson_reader.h"
#include "core/auth/session.h"
#include "core/i18n.h"
#include "refresh_answers.h"
#include "service_fixture.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

using qm::Api;
using qm::ApiError;
using qm::AppEvent;
using qm::AuthStore;
using qm::CancelHandle;
using qm::standin::Script;

namespace {

// Holds the events and the failure side by side, since a stream can deliver some events and then
// throw; tests check both from one run.
struct Outcome {
    QList<QJsonObject> events;
    std::exception_ptr failure;
};

// Drains one assistant stream into an Outcome. The body is taken by value because a coroutine may
// still need it after the caller's full expression has ended. With the default of -1 the count
// never matches, as a list size is not negative, so the stream runs to its own end.
QCoro::Task<Outcome> readAll(QJsonObject body, CancelHandle cancel, int cancelAfterEvents = -1)
{
    Outcome out;
    try {
        auto stream = Api::postNdjson(std::move(body), cancel);
        for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
            out.events << *it;
            // Cancels between two events: the current one is already stored, and the next ++it
            // meets the cancelled handle. With cancelAfterEvents 1, the first event makes the size
            // 1 and cancels there.
            if (out.events.size() == cancelAfterEvents)
                cancel.cancel();
        }
    } catch (...) {
        // Keeping the exception as a pointer preserves its concrete type, so a test can rethrow it
        // and tell an ApiError from an HttpClientError, while the events read before it survive in
        // out.
        out.failure = std::current_exception();
    }
    co_return out;
}

// The cuts are absolute offsets in ascending order, not lengths. For example {3, 7} feeds bytes 0
// to 2, then 3 to 6, then 7 to the end, all to the same reader, which has to carry unfinished
// lines across the calls.
QList<QJsonObject> feedSplit(const QByteArray &bytes, const QList<int> &cuts)
{
    qm::NdjsonReader reader;
    QList<QJsonObject> events;
    int from = 0;
    for (int cut : cuts) {
        events << reader.feed(bytes.mid(from, cut - from));
        from = cut;
    }
    // With no cuts this feeds the whole input at once, which gives the uncut result the split runs
    // are compared with. Nothing tells the reader that the input is over, so an unterminated last
    // line stays inside it.
    events << reader.feed(bytes.mid(from));
    return events;
}

// Fed in `size`-byte chunks.
QList<QJsonObject> feedChunks(const QByteArray &bytes, int size)
{
    qm::NdjsonReader reader;
    QList<QJsonObject> events;
    // The size must be above zero or the loop would not advance. mid() stops at the end of the
    // data, so 10 bytes in chunks of 4 are fed as 4, 4 and 2.
    for (qsizetype at = 0; at < bytes.size(); at += size)
        events << reader.feed(bytes.mid(at, size));
    return events;
}

// Needs QM_TEST_SOURCE_DIR in the environment. A file that can't be opened comes back empty, just
// like an empty one, so the caller has to check for that.
QByteArray caseFile(const char *name)
{
    QFile f(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + QStringLiteral("/tests/core/cases/ndjson/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Turns a JSON list into expected events. toObject() gives an empty object for anything that is
// not a map, and text that does not parse gives an empty list.
QList<QJsonObject> objectsOf(const QByteArray &jsonList)
{
    QList<QJsonObject> out;
    for (const QJsonValue &v : QJsonDocument::fromJson(jsonList).array())
        out << v.toObject();
    return out;
}

// A scripted answer for POST "assistant" alone, so other requests, such as the token refresh, are
// not answered by it. Callers add headers or a repeat count afterwards.
Script raw(int status, QByteArray body, QByteArray type = "application/x-ndjson")
{
    Script s;
    s.path = QStringLiteral("assistant");
    s.method = QStringLiteral("POST");
    s.status = status;
    s.body = std::move(body);
    s.contentType = std::move(type);
    return s;
}

// The model is an explicit null, not a missing key. The sent body is compared with this object as
// a whole, so a client that dropped null values would fail the comparison.
const QJsonObject kChat{
    {"messages", QJsonArray{QJsonObject{{"role", "user"}, {"content", "Merhaba"}}}}, {"model", QJsonValue::Null}, {"locale", "tr"}};

} // namespace

// One fixture serves the whole class: QtTest calls initTestCase() once, and init() before each
// test function and data row. Tests that need a session call signIn() themselves; the others run
// without one.
class ApiStreamTest : public QObject {
    Q_OBJECT
    qmtest::ServiceFixture fx;

    // Declared outside the private slots so that QtTest does not run it as a test.
    void signIn()
    {
        qmtest::wait(qm::session::signIn(QStringLiteral("demo@quillmor.example"), QStringLiteral("demo-pass-2026")));
        // Drops the sign-in's own requests from the log, so that later counts cover just what the
        // test sends.
        fx.server->clearLog();
    }

private Q_SLOTS:
    void initTestCase() { fx.start(); }
    void init()
    {
        fx.reset();
        // Set again before each test, after the reset, so the longer delays that some tests choose
        // do not carry over to the next one.
        fx.server->setStreamStepDelay(5);
    }

    void readerSkipsBlankAndInvalidLinesAndDropsTheTail()
    {
        // Seven lines and three events: "not json", the empty line and the blank line give
        // nothing, the step line is read despite its \r, the list and the string each give an
        // empty object, and the last map is dropped because no line break ends it.
        const QByteArray body = "not json\n\n   \n{\"type\":\"step\",\"turn\":1}\r\n[1,2]\n\"text\"\n{\"type\":\"done\"}";
        const auto events = feedSplit(body, {});
        QCOMPARE(events.size(), 3);
        QCOMPARE(events[0], (QJsonObject{{"type", "step"}, {"turn", 1}}));
        QCOMPARE(events[1], QJsonObject());
        QCOMPARE(events[2], QJsonObject());
    }

    void readerJoinsChunksSplitAnywhere()
    {
        // "ğ" and "ş" are two bytes each, the emoji four: every cut position is tried,
        // inside lines, inside those characters and right at the line ends.
        const QByteArray body = QStringLiteral("{\"text\":\"Doğru yanıt 🙂\"}\n{\"tools\":[\"ş\"]}\n").toUtf8();
        const QList<QJsonObject> whole = feedSplit(body, {});
        QCOMPARE(whole.size(), 2);
        QCOMPARE(whole[0].value("text").toString(), QStringLiteral("Doğru yanıt 🙂"));
        // The first cut visits every offset; the second moves in steps of 3, which keeps the
        // number of pairs down. As the first cut shifts by one each time, the second still lands
        // on offsets of every remainder.
        for (int a = 1; a < body.size(); ++a) {
            QCOMPARE(feedSplit(body, {a}), whole);
            for (int b = a + 1; b < body.size(); b += 3)
                QCOMPARE(feedSplit(body, {a, b}), whole);
        }
        // A malformed byte is replaced, not fatal.
        const auto broken = feedSplit("{\"t\":\"a\xff"
                                      "b\"}\n",
                                      {5});
        // The cut at 5 leaves {"t": in the first chunk, so the value with the bad byte at offset 7
        // arrives in the second. That byte alone turns into U+FFFD; the "b" after it must survive.
        QCOMPARE(broken.size(), 1);
        QCOMPARE(broken[0].value("t").toString(), QStringLiteral("a\uFFFDb"));
    }

    // Where the chunks of a stream end never changes its events: streams that once lost
    // one (an invalid byte just before a line break or a quote, cut right after it), and
    // streams as the service sends them, whole, cut once at every byte and fed in chunks
    // of every size.
    void readerGivesTheSameEventsHoweverTheStreamIsCut_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArray>("events"); // a JSON list
        QTest::newRow("case a") << caseFile("a.ndjson") << QByteArray("[{}]");
        QTest::newRow("case b") << caseFile("b.ndjson") << QByteArray("[{}]");
        QTest::newRow("case c") << caseFile("c.ndjson") << QStringLiteral(R"([{"type":"done","text":"çok iyi"},{},{}])").toUtf8();
        QTest::newRow("a service turn")
            << QStringLiteral("{\"type\":\"step\",\"tools\":[\"site_health\",\"ağ_tarama\"]}\n"
                              "{\"type\":\"step\",\"tools\":[\"keywords\"]}\n"
                              "{\"type\":\"done\",\"text\":\"**Şimdi** 3 sorun var 🙂\",\"model\":\"m\",\"turns\":2}\n")
                   .toUtf8()
            << QStringLiteral(R"([{"type":"step","tools":["site_health","ağ_tarama"]},{"type":"step","tools":["keywords"]},)"
                              R"({"type":"done","text":"**Şimdi** 3 sorun var 🙂","model":"m","turns":2}])")
                   .toUtf8();
        // The two bare \r\n lines count as blank and give no event. The bytes c5 9f are "ş" in
        // UTF-8, so the message reads "meşgul".
        QTest::newRow("carriage returns, blank lines and an error")
            << QByteArray("\r\n{\"type\":\"step\"}\r\n\r\n{\"type\":\"error\",\"code\":\"busy\",\"message\":\"me\xc5\x9fgul\"}\r\n")
            << QStringLiteral(R"([{"type":"step"},{"type":"error","code":"busy","message":"meşgul"}])").toUtf8();
        // A lead byte without its continuation must not swallow what follows. After c3 the quote
        // still closes the string, so the first event ends in U+FFFD. After e2 the line break
        // still ends the line, but the stray character makes that line invalid JSON and it is
        // skipped. The third line is read normally and the unterminated tail is dropped.
        QTest::newRow("a cut-off character at a line end")
            << QByteArray("{\"type\":\"done\",\"text\":\"a\xc3\"}\n{\"type\":\"step\"}\xe2\n{\"type\":\"done\"}\n{\"tail\"")
            << QStringLiteral(R"([{"type":"done","text":"a\ufffd"},{"type":"done"}])").toUtf8();
    }
    void readerGivesTheSameEventsHoweverTheStreamIsCut()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QByteArray, events);
        // Catches a case file that could not be read; caseFile() reports that just as an empty
        // array.
        QVERIFY(!stream.isEmpty());
        const QList<QJsonObject> expected = objectsOf(events);
        // The one-call form must agree with the incremental one, including on an unterminated
        // tail.
        QCOMPARE(qm::NdjsonReader::readAll(stream), expected);
        // Compared with == inside QVERIFY2 so that a failure names the cut that caused it. Offsets
        // 0 and size() are left out because they would only add an empty chunk.
        for (int cut = 1; cut < stream.size(); ++cut)
            QVERIFY2(feedSplit(stream, {cut}) == expected, qPrintable(QStringLiteral("cut at %1").arg(cut)));
        // Runs up to the full length, where the stream goes in as a single chunk.
        for (int size = 1; size <= stream.size(); ++size)
            QVERIFY2(feedChunks(stream, size) == expected, qPrintable(QStringLiteral("chunks of %1").arg(size)));
    }

    void streamsTheServiceEvents()
    {
        signIn();
        const Outcome out = qmtest::wait(readAll(kChat, CancelHandle()));
        QVERIFY(!out.failure);
        QVERIFY(!out.events.isEmpty());
        QCOMPARE(out.events.last().value("type").toString(), QStringLiteral("done"));
        const auto sent = fx.requests("assistant", "POST");
        QCOMPARE(sent.size(), 1);
        // Compares the parsed body as a whole, so an added, dropped or changed key would show.
        QCOMPARE(sent.first().json(), kChat);
        // The token is read from the store after the stream. No refresh took place in between, so
        // it is still the one that was sent.
        QCOMPARE(sent.first().header("authorization"), "Bearer " + AuthStore::instance().value().token->toUtf8());
    }

    // A redirect to another origin ends the stream as a failed reply: neither the bearer nor
    // the conversation reaches the other origin.
    void aRedirectToAnotherOriginEndsTheStream_data()
    {
        QTest::addColumn<int>("status");
        for (int status : {301, 302, 307, 308})
            QTest::addRow("%d", status) << status;
    }
    void aRedirectToAnotherOriginEndsTheStream()
    {
        QFETCH(int, status);
        signIn();
        qm::standin::Server other;
        // The second server runs on its own port, which already makes it another origin. A result
        // of 0 means that it is not listening.
        QVERIFY(other.listen(0) != 0);
        Script s = raw(status, QByteArray());
        s.headers = {{"location", (other.origin() + QStringLiteral("/api/mobile/v1/assistant")).toUtf8()}};
        fx.server->script(s);
        const Outcome out = qmtest::wait(readAll(kChat, CancelHandle()));
        QVERIFY(out.events.isEmpty());
        QVERIFY(out.failure);
        try {
            std::rethrow_exception(out.failure);
        } catch (const ApiError &e) {
            // The error carries the redirect's own status, so a 307 fails as 307, and with an
            // empty body the code falls back to "error".
            QCOMPARE(e.status, status);
            QCOMPARE(e.code, QStringLiteral("error"));
        }
        // A followed redirect would reach the other origin a moment later.
        qmtest::expectNothingFor(300);
        QVERIFY(other.log().isEmpty());
    }

    void aScriptedBodyYieldsOnlyItsCompleteMapLines()
    {
        // "oops" and the blank line are skipped, the list still counts as an event, as an empty
        // object, and the "done" line is lost because the body ends without a line break. The
        // reply itself is complete, so this is no failure.
        fx.server->script(raw(200, "oops\n\n{\"type\":\"step\"}\r\n[1,2]\n{\"type\":\"done\"}"));
        const Outcome out = qmtest::wait(readAll(kChat, CancelHandle()));
        QVERIFY(!out.failure);
        QCOMPARE(out.events, (QList<QJsonObject>{QJsonObject{{"type", "step"}}, QJsonObject()}));
    }

    void chunksCutInsideALineAndInsideACharacterArriveWhole()
    {
        const QByteArray all =
            QStringLiteral("{\"type\":\"step\",\"tools\":[\"ağ\"]}\n{\"type\":\"done\",\"text\":\"Şimdi 🙂\"}\n").toUtf8();
        // "ğ" starts at byte 26, so this cut is 27; the emoji starts at 62, so the next cut is 64.
        // The chunks are bytes 0 to 9, 10 to 26, 27 to 63 and the rest, the third holding the end
        // of one line and the start of the next.
        const int inG = int(all.indexOf("\xc4\x9f")) + 1;     // between the two bytes of "ğ"
        const int inEmoji = int(all.indexOf("\xf0\x9f")) + 2; // inside the four bytes of the emoji
        const QList<QByteArray> chunks{all.left(10), all.mid(10, inG - 10), all.mid(inG, inEmoji - inG), all.mid(inEmoji)};
        fx.server->script(Script::stream(QStringLiteral("assistant"), chunks, 30));
        const Outcome out = qmtest::wait(readAll(kChat, CancelHandle()));
        QVERIFY(!out.failure);
        QCOMPARE(out.events.size(), 2);
        QCOMPARE(out.events[0].value("tools").toArray().first().toString(), QStringLiteral("ağ"));
        QCOMPARE(out.events[1].value("text").toString(), QStringLiteral("Şimdi 🙂"));
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message"); // empty: the generic text
        // The error body reads as on every other request.
        QTest::newRow("service error with its code") << 500 << QByteArray(R"({"error":"engine_down"})") << "engine_down"
                                                     << "";
        QTest::newRow("plan required") << 402 << QByteArray(R"({"error":"plan_required","message":"Plan"})") << "plan_required"
                                       << "Plan";
        QTest::newRow("error page that is no JSON") << 502 << QByteArray("<html>Bad gateway</html>") << "error"
                                                    << "";
        // A 200 is not enough for success: with no body at all the stream fails, and the error
        // still carries status 200.
        QTest::newRow("success without a body") << 200 << QByteArray() << "error"
                                                << "";
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        QFETCH(QString, message);
        // Even the HTML row is sent as application/json, so its fallback to "error" can't come
        // from the content type.
        fx.server->script(raw(status, body, "application/json"));
        const Outcome out = qmtest::wait(readAll(kChat, CancelHandle()));
        QVERIFY(out.events.isEmpty());
        QVERIFY(out.failure);
        try {
            std::rethrow_exception(out.failure);
        } catch (const ApiError &e) {
            QCOMPARE(e.status, status);
            QCOMPARE(e.code, code);
            // An empty column stands for the translated generic text, which is what a body without
            // a "message", such as engine_down's, has to produce.
            QCOMPARE(e.message, message.isEmpty() ? qm::i18n::tr(QStringLiteral("errors.generic")) : message);
        } catch (...) {
            QFAIL("not an ApiError");
        }
    }

    void a401RefreshesAndResendsWithoutAnyTokenToo()
    {
        signIn();
        // The client still holds its token and sends it, so the 401 comes from the service and
        // sets off the refresh.
        fx.server->expireAccessTokens();
        const Outcome out = qmtest::wait(readAll(kChat, CancelHandle()));
        QVERIFY(!out.failure);
        QCOMPARE(out.events.last().value("type").toString(), QStringLiteral("done"));
        QCOMPARE(fx.requests("auth/refresh").size(), 1);
        // Two posts: the one answered with 401 and its resend after the refresh. The caller sees
        // one uninterrupted stream.
        QCOMPARE(fx.requests("assistant", "POST").size(), 2);

        // No access token held, a refresh token still there: the stream refreshes anyway.
        AuthStore::instance().setTokens(QString(), *AuthStore::instance().value().refreshToken, std::nullopt);
        fx.server->clearLog();
        const Outcome again = qmtest::wait(readAll(kChat, CancelHandle()));
        QVERIFY(!again.failure);
        QCOMPARE(fx.requests("auth/refresh").size(), 1);
    }

    void a401ThatARefreshDoesNotCureSignsOut()
    {
        signIn();
        qmtest::EventRecorder recorder;
        // Two answers, one for the first post and one for the resend. The refresh in between is
        // not scripted and succeeds, so the second 401 is what proves the session lost.
        fx.server->script(raw(401, R"({"error":"unauthorized"})", "application/json").repeat(2));
        const Outcome out = qmtest::wait(readAll(kChat, CancelHandle()));
        // One refresh per stream: a second 401 must not start another round.
        QCOMPARE(fx.requests("auth/refresh").size(), 1);
        try {
            std::rethrow_exception(out.failure);
        } catch (const ApiError &e) {
            QCOMPARE(e.status, 401);
            QCOMPARE(e.code, QStringLiteral("unauthorized")); // the body's, as on every request
        } catch (...) {
            QFAIL("not an ApiError");
        }
        QCOMPARE(AuthStore::instance().value().status, qm::AuthStatus::signedOut);
        // The event may arrive after the coroutine has finished, so this waits for it.
        QTRY_COMPARE(recorder.events, QList<AppEvent>{AppEvent::sessionExpired});
    }

    // The stream's 401 as any request's: a refresh without an answer keeps the session and
    // ends the stream with the outage's error; only a refusal signs out.
    void aRefreshOutageKeepsTheSession_data() { qmtest::refreshAnswerRows(); }
    void aRefreshOutageKeepsTheSession()
    {
        QFETCH(QString, answer);
        QFETCH(bool, signedOut);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, messageKey);
        using namespace std::chrono_literals;
        // The stalled refresh ends by the client's timeout, so that row gets a short one to keep
        // the test quick. The client is replaced before signing in, so that the session is made
        // with it.
        if (answer == QLatin1String("stall"))
            fx.useClient({.requestTimeout = 1500ms});
        signIn();
        // Storage is written asynchronously; without this wait the snapshot below could be taken
        // before the entry is there.
        qmtest::wait(AuthStore::instance().settled());
        const QString stored = fx.storage.entries.value("qm.auth");
        QVERIFY(!stored.isEmpty());
        qmtest::EventRecorder recorder;
        fx.server->expireAccessTokens();
        // Expired tokens make the post fail with 401, and the refresh that follows gets this row's
        // answer.
        fx.server->script(qmtest::refreshAnswer(answer));

        const Outcome out = qmtest::wait(readAll(kChat, CancelHandle()));
        QVERIFY(out.events.isEmpty());
        try {
            std::rethrow_exception(out.failure);
        } catch (const ApiError &e) {
            // After a refusal the stream reports its own 401. After an outage it reports what went
            // wrong with the refresh, since the 401 alone would look like a lost session.
            QCOMPARE(e.status, signedOut ? 401 : status);
            if (!signedOut) {
                QCOMPARE(e.code, code);
                QCOMPARE(e.message, qm::i18n::tr(messageKey));
            }
        } catch (...) {
            QFAIL("not an ApiError");
        }
        // Holds in both cases: without a new token there is nothing to resend with.
        QCOMPARE(fx.requests("assistant", "POST").size(), 1);
        qmtest::wait(AuthStore::instance().settled());
        if (signedOut) {
            QCOMPARE(AuthStore::instance().value().status, qm::AuthStatus::signedOut);
            QVERIFY(!fx.storage.entries.contains("qm.auth"));
            QTRY_COMPARE(recorder.events, QList<AppEvent>{AppEvent::sessionExpired}); // told in a later turn
            return;
        }
        QCOMPARE(AuthStore::instance().value().status, qm::AuthStatus::signedIn);
        // The stored entry must be exactly what it was, so that the same refresh token can be
        // tried again.
        QCOMPARE(fx.storage.entries.value("qm.auth"), stored);
        QVERIFY(recorder.events.isEmpty());

        // Once the service answers, the next turn refreshes and streams.
        fx.server->clearScripts();
        const Outcome again = qmtest::wait(readAll(kChat, CancelHandle()));
        QVERIFY(!again.failure);
        QCOMPARE(again.events.last().value("type").toString(), QStringLiteral("done"));
        // The failed refresh may be in the log as well, so the last entry is the one to check.
        QCOMPARE(fx.requests("auth/refresh").last().status, 200);
    }

    void cancellingBeforeTheReplyEndsQuietly()
    {
        signIn();
        fx.server->script(Script::delayed(QStringLiteral("assistant"), 2000));
        CancelHandle cancel;
        // The lambda holds a copy of the handle; copies share their state, so cancelling this one
        // reaches the request.
        QTimer::singleShot(100, [cancel] { cancel.cancel(); });
        QElapsedTimer clock;
        clock.start();
        const Outcome out = qmtest::wait(readAll(kChat, cancel));
        // The reply is due after 2000 ms and the cancel comes at 100 ms, so ending below 1500 ms
        // shows that the stream did not wait for the answer.
        QVERIFY(clock.elapsed() < 1500);
        QVERIFY(!out.failure);
        QVERIFY(out.events.isEmpty());

        // Cancelled before it started: nothing is sent at all.
        fx.server->clearLog();
        // Uses the same handle again: once cancelled it stays cancelled.
        const Outcome none = qmtest::wait(readAll(kChat, cancel));
        QVERIFY(!none.failure && none.events.isEmpty());
        qmtest::expectNothingFor(50);
        QVERIFY(fx.requests("assistant").isEmpty());
    }

    // Unlike a cancel before the reply, which ends without a failure, one in the middle of the
    // body surfaces as HttpClientError, and the event already read is kept.
    void cancellingWhileReadingFailsWithTheHttpFailure()
    {
        signIn();
        // Spaces the service's events out, so the stream is still open when the cancel follows the
        // first one.
        fx.server->setStreamStepDelay(200);
        CancelHandle cancel;
        const Outcome out = qmtest::wait(readAll(kChat, cancel, 1));
        QCOMPARE(out.events.size(), 1);
        try {
            std::rethrow_exception(out.failure);
        } catch (const qm::HttpClientError &) {
        } catch (...) {
            QFAIL("expected the HTTP layer's own failure");
        }
    }

    // A connection lost within the body is a failure, unlike a complete reply whose last line
    // lacks its line break, which just loses that line.
    void aBodyCutShortFailsWithTheHttpFailure()
    {
        signIn();
        Script cut = Script::cutAt(QStringLiteral("assistant"), 30);
        fx.server->script(cut);
        const Outcome out = qmtest::wait(readAll(kChat, CancelHandle()));
        try {
            std::rethrow_exception(out.failure);
        } catch (const qm::HttpClientError &) {
        } catch (...) {
            QFAIL("expected the HTTP layer's own failure");
        }
    }

    void stoppingTheReaderEndsTheRequest()
    {
        signIn();
        fx.server->setStreamStepDelay(300);
        {
            auto stream = Api::postNdjson(kChat, CancelHandle());
            // Takes the generator by reference, so it must outlive the task; wait() finishes the
            // task before the block ends. The event is copied out, and the generator is left
            // standing at its first event.
            auto first = [](QCoro::AsyncGenerator<QJsonObject> &s) -> QCoro::Task<QJsonObject> {
                auto it = co_await s.begin();
                co_return *it;
            };
            QVERIFY(!qmtest::wait(first(stream)).isEmpty());
        } // the reader leaves after one event
        qmtest::expectNothingFor(50);
        // Leaving early must not make the client send the request again.
        QCOMPARE(fx.requests("assistant").size(), 1);
    }

    // A reader that leaves ends the request on the wire too: QtNetwork opens six connections
    // to a host, and six answers left running would hold every one of them, so the next
    // request waited for the service to end a stream nobody reads.
    void leftStreamsFreeTheirConnections()
    {
        signIn();
        const QList<QByteArray> chunks{R"({"type":"step","turn":1,"tools":["list_sites"]})"
                                       "\n",
                                       R"({"type":"done","text":"x"})"
                                       "\n"};
        // The second chunk is held back, so no answer can finish by itself and a connection comes
        // free just by the reader leaving. The script has to serve all seven posts of the loop.
        fx.server->script(Script::stream(QStringLiteral("assistant"), chunks, 0).holdBeforeChunk(1).repeat(0));
        // Seven is one more than the six connections: if left streams kept theirs, the seventh
        // would get no first event and run into the 5000 ms limit.
        for (int i = 0; i < 7; ++i) {
            auto stream = Api::postNdjson(kChat, CancelHandle());
            auto first = [](QCoro::AsyncGenerator<QJsonObject> &s) -> QCoro::Task<QJsonObject> {
                auto it = co_await s.begin();
                co_return *it;
            };
            QCOMPARE(qmtest::wait(first(stream), 5000).value("type").toString(), QStringLiteral("step"));
        } // each reader leaves after the first event, its answer held back
        // An ordinary request after the seven streams must find a free connection too.
        QCOMPARE(qmtest::wait(Api::getJson(QStringLiteral("me")), 5000).value("user").toObject().value("email").toString(),
                 QStringLiteral("demo@quillmor.example"));
    }
};

QM_TEST_MAIN(ApiStreamTest)
#include "api_stream_test.moc"
