// The assistant controller against the stand-in: turns on the service's stream (steps, the
// answer, every way a stream ends badly, a renewed session, a stop), the chat kept per
// organisation, ready-made commands, and the local engine through a fake Claude Code.
#include "test_main.h"
#include "assistant_fixture.h"
#include "core/api/calls_assistant.h"
#include "core/state/subscription.h"
#include "features/assistant/local_prompt.h"
#include <QRegularExpression>
#include <QUrlQuery>

using qm::AsMsg;
using qm::AssistantState;
using qm::standin::Script;
using qmtest::assistant;
using qmtest::assistantState;
using qmtest::ndjson;
using qmtest::text;

namespace {

// The session of a freshly reset fixture is in organisation A. B is the one that tests fill with a
// stored chat before switching to it.
const QString kOrgA = QStringLiteral("org_anatolia");
const QString kOrgB = QStringLiteral("org_bosphorus");

// Despite the name it returns every chat request since the log was last cleared, oldest first.
// Tests that want the latest one take last() of the result.
QList<QJsonObject> lastBodies(const qmtest::ServiceFixture &s)
{
    QList<QJsonObject> out;
    for (const auto &r : s.requests(QStringLiteral("assistant"), QStringLiteral("POST")))
        out << r.json();
    return out;
}

// Every step list the state went through, for as long as it lives.
struct StepsSeen {
    QList<QStringList> lists;
    QList<bool> busy;
    // Declared after the lists because its listener writes to them: members are built in this
    // order and destroyed in reverse, so the subscription starts after the lists exist and ends
    // before they go. The listener captures this, so the object has to stay where it was made.
    qm::state::Subscription sub;
    StepsSeen()
        : sub(qm::providers::appContainer->listen(qm::assistant_controller::assistantProvider,
                                                  [this](const qm::state::AsyncValue<AssistantState> &v) {
                                                      lists << v.value().steps;
                                                      busy << v.value().busy;
                                                  }))
    {
    }
};

// Makes a whole conversation, not just the user's side: even positions are the user's, odd ones
// the assistant's. userMessages(4) gives m0 to m3; from shifts the numbers but not the roles.
QJsonArray userMessages(int n, int from = 0)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(
            AsMsg{i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"), QStringLiteral("m%1").arg(from + i), std::nullopt, false}
                .toJson());
    return out;
}

} // namespace

class AssistantControllerTest : public QObject {
    Q_OBJECT
    qmtest::AssistantFixture fx;

    // Brings the controller to a known start for turns on the service. It stands outside the slots
    // so that Qt Test does not run it as a test. The configuration is loaded first, since loading
    // may change the engine, and the log is cleared last, so that the configuration request does
    // not count in the tests.
    void onServer()
    {
        qmtest::wait(assistant().loadConfig());
        assistant().setEngine(QStringLiteral("server"));
        fx.service.server->clearLog();
    }

private Q_SLOTS:
    void initTestCase() { fx.start(); }
    // Runs before every test and also before every data row, so no chat, script or log carries
    // over from one row to the next.
    void init() { fx.reset(); }

    void turnShowsStepsThenTheAnswer()
    {
        onServer();
        // Created after onServer(), so it records only what the turn itself changes.
        StepsSeen seen;
        // Text of nothing but blanks is dropped before a turn starts, so the controller does not
        // become busy and no request is made.
        assistant().send(QStringLiteral("   "));
        QVERIFY(!assistantState().busy);
        assistant().send(QStringLiteral("  How are my sites?  "));
        // Checked without running the event loop in between: send() sets busy and adds the user's
        // message before it returns.
        QVERIFY(assistantState().busy);
        QCOMPARE(assistantState().messages.size(), 1);
        qmtest::waitIdle();

        const AssistantState &s = assistantState();
        QCOMPARE(s.messages.size(), 2);
        QCOMPARE(s.messages[0], AsMsg::user(QStringLiteral("How are my sites?")));
        const AsMsg &answer = s.messages[1];
        QCOMPARE(answer.role, QStringLiteral("assistant"));
        QVERIFY(!answer.error);
        QVERIFY2(answer.content.startsWith(QStringLiteral("## Summary")), qPrintable(answer.content));
        // The line under an answer joins the model and the number of turns, here 4, with " · ".
        QCOMPARE(answer.meta, QStringLiteral("quill-pro · ") + text("assistant.turns", {{QStringLiteral("n"), 4}}));
        QVERIFY(s.steps.isEmpty());
        // The labels came one step at a time, translated, and went with the end of the turn.
        QVERIFY(seen.lists.contains(QStringList{text("assistant.tools.list_sites")}));
        QVERIFY(seen.lists.contains(QStringList{text("assistant.tools.list_sites"), text("assistant.tools.get_site_overview"),
                                                text("assistant.tools.get_issues"), text("assistant.tools.get_keywords")}));

        const QList<QJsonObject> bodies = lastBodies(fx.service);
        QCOMPARE(bodies.size(), 1);
        // The text goes out trimmed, and only role and content are sent; the error and meta
        // members that a stored message can have stay behind.
        QCOMPARE(bodies[0].value("messages").toArray(), (QJsonArray{QJsonObject{{"role", "user"}, {"content", "How are my sites?"}}}));
        QCOMPARE(bodies[0].value("model").toString(), QStringLiteral("quill-pro"));
        QCOMPARE(bodies[0].value("locale").toString(), QStringLiteral("en"));
        QVERIFY(!bodies[0].contains("command"));

        const QJsonObject stored = qmtest::storedChat(kOrgA);
        QCOMPARE(stored.value("messages").toArray().size(), 2);
        QCOMPARE(stored.value("engine").toString(), QStringLiteral("server"));
        QCOMPARE(stored.value("model").toString(), QStringLiteral("quill-pro"));
    }

    // Each row is a complete stream of events and the message it must end in. When a stream has
    // several closing events the last one decides, which the first two rows check in both
    // directions.
    void streamOutcomes_data()
    {
        QTest::addColumn<QList<QJsonObject>>("events");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("meta");
        const QString turns0 = text("assistant.turns", {{QStringLiteral("n"), 0}});
        const QJsonObject done{{"type", "done"}, {"text", "Fine."}, {"model", "m"}, {"turns", 2}};
        QTest::newRow("done then error: the error wins")
            << QList<QJsonObject>{done, {{"type", "error"}, {"code", "busy"}}} << text("assistant.errors.busy") << true << QString();
        QTest::newRow("error then done: the answer wins")
            << QList<QJsonObject>{{{"type", "error"}, {"code", "busy"}}, done} << QStringLiteral("Fine.") << false
            << QStringLiteral("m · ") + text("assistant.turns", {{QStringLiteral("n"), 2}});
        QTest::newRow("rate limited") << QList<QJsonObject>{{{"type", "error"}, {"code", "rateLimited"}}}
                                      << text("assistant.errors.rateLimited") << true << QString();
        // Two codes share one text, and the service's own message "x" is not shown. Only a code
        // without a text of its own, as in the next row, falls back to the generic text around
        // that message.
        QTest::newRow("platform quota") << QList<QJsonObject>{{{"type", "error"}, {"code", "platformQuota"}, {"message", "x"}}}
                                        << text("assistant.errors.rateLimited") << true << QString();
        QTest::newRow("other code") << QList<QJsonObject>{{{"type", "error"}, {"code", "tool_failed"}, {"message", "Boom"}}}
                                    << text("assistant.errors.generic", {{QStringLiteral("message"), QStringLiteral("Boom")}}) << true
                                    << QString();
        QTest::newRow("error without code or message")
            << QList<QJsonObject>{{{"type", "error"}}} << text("assistant.errors.generic", {{QStringLiteral("message"), QString()}}) << true
            << QString();
        // A stream that closes without "done" or "error" counts as a broken connection, even
        // though its steps arrived in good order.
        QTest::newRow("only steps, then the end") << QList<QJsonObject>{{{"type", "step"}, {"tools", QJsonArray{"list_sites"}}}}
                                                  << text("assistant.errors.network") << true << QString();
        // An empty answer is shown as "…" and is not an error. The model is missing, so the line
        // starts with the bare separator, the missing turns count as 0, and the stop reason adds
        // the note about the limit.
        QTest::newRow("empty answer at the turn limit")
            << QList<QJsonObject>{{{"type", "done"}, {"text", ""}, {"stopReason", "max_iterations"}}} << QStringLiteral("…") << false
            << QStringLiteral(" · ") + turns0 + QStringLiteral(" · ") + text("assistant.maxTurns");
        // The number 5 as text gives "…", the list as model gives an empty model, and the string
        // "3" as turns gives 0, not 3. Events with an unknown type, or a type that is no string,
        // are skipped and do not replace the answer.
        QTest::newRow("fields of the wrong kind count as absent")
            << QList<QJsonObject>{{{"type", "done"}, {"text", 5}, {"model", QJsonArray{}}, {"turns", "3"}},
                                  {{"type", 7}, {"text", "ignored"}},
                                  {{"type", "progress"}}}
            << QStringLiteral("…") << false << QStringLiteral(" · ") + turns0;
    }

    void streamOutcomes()
    {
        QFETCH(QList<QJsonObject>, events);
        QFETCH(QString, content);
        QFETCH(bool, error);
        QFETCH(QString, meta);
        onServer();
        // Limited to POST because the configuration is fetched from the same path with GET.
        fx.service.server->script(Script::stream(QStringLiteral("assistant"), ndjson(events), 5).onMethod("POST"));
        assistant().send(QStringLiteral("Hi"));
        qmtest::waitIdle();
        const AssistantState &s = assistantState();
        QCOMPARE(s.messages.size(), 2);
        QCOMPARE(s.messages[1].content, content);
        QCOMPARE(s.messages[1].error, error);
        // An error never has a line under it, so the empty meta in the error rows stands for no
        // value at all, not for an empty string.
        QCOMPARE(s.messages[1].meta, error ? std::nullopt : std::optional<QString>(meta));
        // Whatever ended the turn, the chat is stored.
        QCOMPARE(qmtest::storedChat(kOrgA).value("messages").toArray().last().toObject(), s.messages[1].toJson());
    }

    void toolsWithoutTranslationShowTheirName()
    {
        onServer();
        StepsSeen seen;
        // The first event mixes an unknown tool, a number and a known tool; the second has no list
        // at all. Each tool must still give one label: the raw name, "42", and the translation.
        // The second event must not break the turn.
        const QList<QJsonObject> events{{{"type", "step"}, {"turn", 1}, {"tools", QJsonArray{"mystery_tool", 42, "get_issues"}}},
                                        {{"type", "step"}, {"tools", "not a list"}},
                                        {{"type", "done"}, {"text", "ok"}}};
        fx.service.server->script(Script::stream(QStringLiteral("assistant"), ndjson(events), 5).onMethod("POST"));
        assistant().send(QStringLiteral("Hi"));
        qmtest::waitIdle();
        QVERIFY(seen.lists.contains(QStringList{QStringLiteral("mystery_tool"), QStringLiteral("42"), text("assistant.tools.get_issues")}));
    }

    // These failures come from the request itself, not from an event in the stream, and partly use
    // other texts. A message sent with the error status is shown as it stands, without the generic
    // frame that streamed errors get.
    void failedStreams_data()
    {
        QTest::addColumn<Script>("script");
        QTest::addColumn<QString>("content");
        // A reply cut inside the body, after the first step has arrived.
        QTest::newRow("cut mid-body") << Script::cutAt(QStringLiteral("assistant"), 120).onMethod("POST")
                                      << text("assistant.errors.network");
        QTest::newRow("service error status")
            << Script::answer(QStringLiteral("assistant"), 500, QJsonObject{{"error", "boom"}}).onMethod("POST") << text("errors.generic");
        QTest::newRow("service error with its message")
            << Script::answer(QStringLiteral("assistant"), 503, QJsonObject{{"error", "engine_down"}, {"message", "Back soon."}})
                   .onMethod("POST")
            << QStringLiteral("Back soon.");
        // The 402 status has a text of its own, which goes before the service's message "Upgrade".
        QTest::newRow("plan without the assistant")
            << Script::answer(QStringLiteral("assistant"), 402, QJsonObject{{"error", "plan_required"}, {"message", "Upgrade"}})
                   .onMethod("POST")
            << text("assistant.errors.plan");
        // The text is errors.rateLimited, not the assistant.errors.rateLimited that a rateLimited
        // event in the stream leads to.
        QTest::newRow("rate limited")
            << Script::answer(QStringLiteral("assistant"), 429, QJsonObject{{"error", "rate_limited"}}).onMethod("POST")
            << text("errors.rateLimited");
        QTest::newRow("unreachable") << Script::dropped(QStringLiteral("assistant")).onMethod("POST").repeat(0) << text("errors.offline");
    }

    void failedStreams()
    {
        QFETCH(Script, script);
        QFETCH(QString, content);
        onServer();
        fx.service.server->setStreamStepDelay(40);
        fx.service.server->script(script);
        assistant().send(QStringLiteral("Hi"));
        qmtest::waitIdle();
        const AssistantState &s = assistantState();
        QCOMPARE(s.messages.size(), 2);
        // Whatever the cause, the turn ends in exactly one error message after the question, and
        // the steps already shown are taken away.
        QCOMPARE(s.messages[1], AsMsg::failure(content));
        QVERIFY(s.steps.isEmpty());
    }

    // The first request is refused because its token has expired. One refresh follows and the
    // request is repeated, which makes two POSTs, and the user sees only the answer.
    void expiredSessionIsRenewedOnce()
    {
        onServer();
        fx.service.server->expireAccessTokens();
        assistant().send(QStringLiteral("Hi"));
        qmtest::waitIdle();
        QVERIFY(!assistantState().messages.last().error);
        QCOMPARE(fx.service.requests(QStringLiteral("auth/refresh")).size(), 1);
        QCOMPARE(fx.service.requests(QStringLiteral("assistant"), QStringLiteral("POST")).size(), 2);
    }

    void stopEndsTheTurnWithoutAMessage_data()
    {
        QTest::addColumn<bool>("beforeReply");
        QTest::newRow("mid-stream") << false;
        QTest::newRow("before the reply") << true;
    }

    void stopEndsTheTurnWithoutAMessage()
    {
        QFETCH(bool, beforeReply);
        onServer();
        // The two cases stop at different waits: for the reply to begin, held back by 2000 ms, or
        // for the next event of a stream slowed to 300 ms a step.
        if (beforeReply)
            fx.service.server->script(Script::delayed(QStringLiteral("assistant"), 2000).onMethod("POST"));
        else
            fx.service.server->setStreamStepDelay(300);
        assistant().send(QStringLiteral("Hi"));
        if (!beforeReply) {
            // A first visible step proves that the stream has begun; stopping earlier would only
            // repeat the other case.
            QVERIFY(qmtest::spinUntil([] { return !assistantState().steps.isEmpty(); }, 5000));
            QVERIFY(!assistantState().steps.isEmpty());
        }
        assistant().stop();
        qmtest::waitIdle(3000);
        const AssistantState &s = assistantState();
        // Stopping a turn on the service leaves the question without an answer and without an
        // error. The local engine differs, see stopEndsTheAgentWithItsError().
        QCOMPARE(s.messages, QList<AsMsg>{AsMsg::user(QStringLiteral("Hi"))});
        QVERIFY(s.steps.isEmpty());
        QCOMPARE(qmtest::storedChat(kOrgA).value("messages").toArray().size(), 1);
        // The next turn runs normally.
        fx.service.server->clearScripts();
        fx.service.server->setStreamStepDelay(5);
        assistant().send(QStringLiteral("Again"));
        qmtest::waitIdle();
        // "Hi", "Again" and the new answer: the question of the stopped turn remains in the chat.
        QCOMPARE(assistantState().messages.size(), 3);
        QVERIFY(!assistantState().messages.last().error);
    }

    void clearDuringATurnKeepsOnlyItsAnswer()
    {
        onServer();
        // Stored before the switch, because the switch is what reads the chat of the new
        // organisation.
        qmtest::storeChat(kOrgB, {{"messages", userMessages(4)}, {"engine", "server"}});
        qmtest::wait(qm::session::switchOrg(kOrgB));
        // Needed a second time, since switching drops the loaded configuration and reads the
        // engine from the chat stored for B.
        onServer();
        QCOMPARE(assistantState().messages.size(), 4);
        fx.service.server->setStreamStepDelay(40);
        assistant().send(QStringLiteral("Hi"));
        assistant().clear();
        // clear() empties the chat but does not end the running turn, so busy stays true. The
        // answer is then added to the empty chat and stands there without its question.
        QVERIFY(assistantState().messages.isEmpty());
        QVERIFY(assistantState().busy);
        qmtest::waitIdle();
        QCOMPARE(assistantState().messages.size(), 1);
        QCOMPARE(assistantState().messages[0].role, QStringLiteral("assistant"));
    }

    void chatIsKeptPerOrganisation()
    {
        onServer();
        assistant().send(QStringLiteral("Question for A"));
        qmtest::waitIdle();
        const QList<AsMsg> chatA = assistantState().messages;
        QCOMPARE(chatA.size(), 2);

        qmtest::wait(qm::session::switchOrg(kOrgB));
        // The switch replaces the whole state. B has no stored chat, so the messages are empty,
        // the configuration is unknown again and the engine is back at its default, "claude".
        QVERIFY(assistantState().messages.isEmpty());
        QVERIFY(!assistantState().config);
        QVERIFY(!assistantState().claudeAvailable);
        QCOMPARE(assistantState().engine, QStringLiteral("claude"));
        qmtest::wait(assistant().loadConfig());
        QVERIFY(assistantState().config->readOnly); // a viewer there
        // loadConfig() finds no Claude Code on this machine and falls back to the service.
        QCOMPARE(assistantState().engine, QStringLiteral("server"));
        assistant().send(QStringLiteral("Question for B"));
        qmtest::waitIdle();
        QCOMPARE(qmtest::storedChat(kOrgB).value("messages").toArray().size(), 2);

        qmtest::wait(qm::session::switchOrg(kOrgA));
        // Returning to A brings back its messages together with the engine and model that were
        // stored with them.
        QCOMPARE(assistantState().messages, chatA);
        QCOMPARE(assistantState().engine, QStringLiteral("server"));
        QCOMPARE(assistantState().model, QStringLiteral("quill-pro"));
    }

    void aTurnOfAnotherOrganisationStaysOutOfTheChat()
    {
        onServer();
        // The slow steps make sure that the turn is still running when the organisation changes.
        fx.service.server->setStreamStepDelay(150);
        assistant().send(QStringLiteral("Slow question for A"));
        qmtest::wait(qm::session::switchOrg(kOrgB));
        QVERIFY(!assistantState().busy);
        // Time passes on purpose: if the old stream were still being read, its events, 150 ms
        // apart, would show up in B's chat during this wait.
        qmtest::expectNothingFor(800);
        QVERIFY(assistantState().messages.isEmpty());
        QVERIFY(qmtest::storedChat(kOrgB).isEmpty());
        // The cancelled turn of A did not write either: its question was never stored.
        QVERIFY2(qmtest::storedChat(kOrgA).value("messages").toArray().isEmpty(),
                 QJsonDocument(qmtest::storedChat(kOrgA)).toJson().constData());
    }

    // Each row is the raw text of a stored chat and what must be read from it. Nothing in it may
    // make the switch fail: whatever cannot be used falls back to an empty chat, an empty model
    // and the engine "claude".
    void storedChatIsReadLeniently_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("messages");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("last"); // role, content, meta ("-" for none), error
        QTest::newRow("not JSON") << "{{nope" << 0 << ""
                                  << "claude" << QStringList();
        QTest::newRow("a list") << "[1,2]" << 0 << ""
                                << "claude" << QStringList();
        // The engine name has to match exactly, so "SERVER" is not taken for "server" and the
        // default applies.
        QTest::newRow("fields of the wrong kind") << R"({"messages":"x","model":5,"engine":"SERVER"})" << 0 << ""
                                                  << "claude" << QStringList();
        // The 3 and the "b" are dropped and the two objects around them remain, in order. "yes" is
        // no boolean, so that message does not count as an error.
        QTest::newRow("non-map messages dropped")
            << R"({"messages":[{"role":"user","content":"a"},3,"b",)"
               R"({"role":"assistant","content":"c","meta":"m","error":"yes"}],"model":"quill-fast","engine":"server"})"
            << 2 << "quill-fast"
            << "server" << QStringList{"assistant", "c", "m", "false"};
        QTest::newRow("no engine") << R"({"messages":[],"model":"quill-fast"})" << 0 << "quill-fast"
                                   << "claude" << QStringList();
        // Replies of the service are wrapped in an object with "ok" and "data". A stored chat that
        // happens to have an "ok" member must not be unwrapped like one.
        QTest::newRow("a member ok of its own") << R"({"ok":true,"messages":[{"role":"user","content":"a"}],"engine":"server"})" << 1 << ""
                                                << "server" << QStringList{"user", "a", "-", "false"};
        // Not as raw literals: moc misreads a backslash in one.
        QTest::newRow("escapes")
            << "{\"messages\":[{\"role\":\"assistant\",\"content\":\"1.\\n\\t\\\"q\\\" \\u0130zmir \\ud83d\\ude00 \\/ \\\\ ş\","
               "\"meta\":null,\"error\":true}]}"
            << 1 << ""
            << "claude" << QStringList{"assistant", "1.\n\t\"q\" İzmir \U0001F600 / \\ ş", "-", "true"};
        // Half of a surrogate pair is kept as the single code unit 0xD800 and not replaced or
        // refused, so the text comes back unchanged.
        QTest::newRow("a lone surrogate") << "{\"messages\":[{\"role\":\"user\",\"content\":\"\\ud800x\"}]}" << 1 << ""
                                          << "claude" << QStringList{"user", QString(QChar(0xD800)) + 'x', "-", "false"};
        // The second "content" wins over 12.5, and the number 7 in meta is read as the text "7".
        QTest::newRow("numbers, and a member named twice")
            << R"({"messages":[{"role":"user","content":12.5,"meta":7,"content":"the last"}]})" << 1 << ""
            << "claude" << QStringList{"user", "the last", "7", "false"};
    }

    void storedChatIsReadLeniently()
    {
        QFETCH(QString, stored);
        QFETCH(int, messages);
        QFETCH(QString, model);
        QFETCH(QString, engine);
        QFETCH(QStringList, last);
        // Written straight to the preferences, since several rows are not a JSON object that
        // storeChat() could take. The switch that follows reads this key.
        qmtest::wait(qm::Prefs::set(QStringLiteral("qm.assistant.") + kOrgB, stored));
        qmtest::wait(qm::session::switchOrg(kOrgB));
        const AssistantState &s = assistantState();
        QCOMPARE(s.messages.size(), messages);
        QCOMPARE(s.model, model);
        QCOMPARE(s.engine, engine);
        // Rows without messages have no last one to compare, so their list stays empty.
        if (messages > 0) {
            const AsMsg &m = s.messages.last();
            QCOMPARE((QStringList{m.role, m.content, m.meta.value_or("-"), m.error ? "true" : "false"}), last);
        }
    }

    void engineFallbackIsStoredWithTheNextWrite()
    {
        // The record has no engine on purpose, so the default "claude" applies until the
        // configuration is loaded.
        qmtest::storeChat(kOrgB, {{"messages", userMessages(2)}, {"model", "quill-fast"}});
        qmtest::wait(qm::session::switchOrg(kOrgB));
        QCOMPARE(assistantState().engine, QStringLiteral("claude"));
        qmtest::wait(assistant().loadConfig()); // no Claude Code here
        QCOMPARE(assistantState().engine, QStringLiteral("server"));
        // The fallback changes the state only. The stored chat is left alone until something else
        // is written, here the model, and that write takes the engine along.
        QVERIFY(!qmtest::storedChat(kOrgB).contains("engine"));
        assistant().setModel(QStringLiteral("quill-pro"));
        // setModel() does not wait for its write, so the stored value is polled. The engine
        // belongs to the same record and can be compared directly afterwards.
        QTRY_COMPARE(qmtest::storedChat(kOrgB).value("model").toString(), QStringLiteral("quill-pro"));
        QCOMPARE(qmtest::storedChat(kOrgB).value("engine").toString(), QStringLiteral("server"));
        QCOMPARE(qmtest::storedChat(kOrgB).value("model").toString(), QStringLiteral("quill-pro"));
    }

    // The limit applies to what is stored, not to the chat on screen or to the request. m0 to m39
    // plus a question and an answer make 42, and storing the last 40 drops m0 and m1. That leaves
    // m2 at index 0, m39 at 37, the question at 38 and the answer at 39.
    void storeKeepsTheLastForty()
    {
        qmtest::storeChat(kOrgB, {{"messages", userMessages(40)}, {"engine", "server"}});
        qmtest::wait(qm::session::switchOrg(kOrgB));
        qmtest::wait(assistant().loadConfig());
        QCOMPARE(assistantState().messages.size(), 40);
        assistant().send(QStringLiteral("Number 41"));
        qmtest::waitIdle();
        QCOMPARE(assistantState().messages.size(), 42);
        const QJsonArray stored = qmtest::storedChat(kOrgB).value("messages").toArray();
        QCOMPARE(stored.size(), 40);
        QCOMPARE(stored.first().toObject().value("content").toString(), QStringLiteral("m2"));
        QCOMPARE(stored.at(38).toObject().value("content").toString(), QStringLiteral("Number 41"));
        // The whole chat went to the service.
        QCOMPARE(lastBodies(fx.service).last().value("messages").toArray().size(), 41);
    }

    void configurationPicksTheModel_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QJsonValue>("models");
        QTest::addColumn<QString>("picked");
        const QJsonArray two{QJsonObject{{"id", "a"}, {"label", "A"}}, QJsonObject{{"id", "b"}, {"label", "B"}, {"isDefault", true}}};
        // A stored model that is still offered is kept, although "b" is marked as the default.
        QTest::newRow("stored model offered") << "a" << QJsonValue(two) << "a";
        QTest::newRow("stored model gone: the default") << "gone" << QJsonValue(two) << "b";
        QTest::newRow("no default: the first") << "" << QJsonValue(QJsonArray{QJsonObject{{"id", "x"}}, QJsonObject{{"id", "y"}}}) << "x";
        // With nothing to choose from, the model becomes empty; the stored "gone" is not kept.
        QTest::newRow("no models") << "gone" << QJsonValue(QJsonValue::Undefined) << "";
    }

    void configurationPicksTheModel()
    {
        QFETCH(QString, stored);
        QFETCH(QJsonValue, models);
        QFETCH(QString, picked);
        qmtest::storeChat(kOrgB, {{"messages", QJsonArray()}, {"model", stored}, {"engine", "server"}});
        qmtest::wait(qm::session::switchOrg(kOrgB));
        // The 7 among the sites is no object and must be skipped. The commands are left out, which
        // has to give the default ones.
        QJsonObject config{{"readOnly", false}, {"sites", QJsonArray{QJsonObject{{"id", "s1"}, {"domain", "a.example"}}, 7}}};
        // An undefined value in the row means that the reply has no "models" member at all.
        if (!models.isUndefined())
            config.insert("models", models);
        fx.service.server->script(
            Script::answer(QStringLiteral("assistant"), 200, QJsonObject{{"ok", true}, {"data", config}}).onMethod("GET"));
        qmtest::wait(assistant().loadConfig());
        const AssistantState &s = assistantState();
        QVERIFY(s.config);
        QCOMPARE(s.model, picked);
        QCOMPARE(s.config->sites, (QList<qm::AsSite>{{"s1", "a.example"}}));
        QCOMPARE(s.config->commands, qm::AsConfig::defaultCommands());
    }

    void failedConfigurationIsAskedForAgain()
    {
        // The script answers a single request, so the second load gets the normal reply. The
        // failure only leaves the configuration empty; it does not stop later attempts.
        fx.service.server->script(Script::answer(QStringLiteral("assistant"), 503).onMethod("GET"));
        qmtest::wait(assistant().loadConfig());
        QVERIFY(!assistantState().config);
        qmtest::wait(assistant().loadConfig());
        QVERIFY(assistantState().config);
        qmtest::wait(assistant().loadConfig());
        // The failed request and the successful one. The third call finds the configuration
        // already loaded and asks for nothing.
        QCOMPARE(fx.service.requests(QStringLiteral("assistant"), QStringLiteral("GET")).size(), 2);
    }

    // The domain column is what the site id resolves to. An id that the configuration does not
    // offer resolves to an empty domain and then behaves like "all sites".
    void commandSendsItsNameSiteAndLanguage_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("domain");
        QTest::newRow("all sites") << ""
                                   << "";
        QTest::newRow("one site") << "5e1a00000006"
                                  << "bereketfirin.com";
        QTest::newRow("a site not offered") << "site_gone"
                                            << "";
    }

    void commandSendsItsNameSiteAndLanguage()
    {
        QFETCH(QString, site);
        QFETCH(QString, domain);
        // Loads the list of sites in which the command looks up the domain.
        onServer();
        assistant().send(QStringLiteral("Earlier"));
        qmtest::waitIdle();
        // setSite() returns the new state, and the id is kept as given even when no such site is
        // offered.
        const AssistantState after = assistant().setSite(site);
        QCOMPARE(after.site, site);
        fx.service.server->clearLog();
        assistant().command(QStringLiteral("seo_round"));
        // The chat shows a translated title for the command, with the domain added when a single
        // site is chosen. The service gets the command's name and arguments instead.
        QCOMPARE(assistantState().messages.last().content,
                 domain.isEmpty() ? text("assistant.commands.seo_round")
                                  : text("assistant.commands.seo_round") + QStringLiteral(" · ") + domain);
        qmtest::waitIdle();
        const QJsonObject body = lastBodies(fx.service).last();
        // The service is given the site's domain, not its id. For all sites the argument is still
        // there, but empty.
        QCOMPARE(body.value("command").toObject(),
                 (QJsonObject{{"name", "seo_round"}, {"args", QJsonObject{{"site", domain}, {"language", "en"}}}}));
        // The command stands for its own message: the service gets the chat before it.
        QCOMPARE(body.value("messages").toArray().size(), 2);
        // The earlier question and answer, the command's title and its answer.
        QCOMPARE(assistantState().messages.size(), 4);
        QVERIFY(!assistantState().messages.last().error);
    }

    void errorMessagesAreNotSentBack()
    {
        onServer();
        fx.service.server->script(Script::answer(QStringLiteral("assistant"), 500).onMethod("POST"));
        assistant().send(QStringLiteral("First"));
        qmtest::waitIdle();
        QVERIFY(assistantState().messages.last().error);
        assistant().send(QStringLiteral("Second"));
        qmtest::waitIdle();
        // The failed answer between the two questions is left out, so the service sees two user
        // messages in a row.
        QCOMPARE(lastBodies(fx.service).last().value("messages").toArray(),
                 (QJsonArray{QJsonObject{{"role", "user"}, {"content", "First"}}, QJsonObject{{"role", "user"}, {"content", "Second"}}}));
    }

    void busyIgnoresNewTurns()
    {
        onServer();
        fx.service.server->setStreamStepDelay(40);
        assistant().send(QStringLiteral("One"));
        // Both calls are dropped, not queued: once the first turn is over, there is still only one
        // request and one answer.
        assistant().send(QStringLiteral("Two"));
        assistant().command(QStringLiteral("seo_round"));
        qmtest::waitIdle();
        QCOMPARE(assistantState().messages.size(), 2);
        QCOMPARE(fx.service.requests(QStringLiteral("assistant"), QStringLiteral("POST")).size(), 1);
    }

    void everyAssignmentTellsTheListeners()
    {
        int heard = 0;
        auto sub = qm::providers::appContainer->listen(qm::assistant_controller::assistantProvider, [&heard](const auto &) { ++heard; });
        assistant().setSite(QString());
        assistant().setSite(QString());
        // The second call sets the same value again and is still announced, so listeners cannot
        // assume that something differs from the last time.
        QCOMPARE(heard, 2);
    }

    // --- the local engine

    void localTurnRunsTheAgent()
    {
        // init() has already reset the fixture without the agent. This second reset makes the fake
        // Claude Code available, and it has to come before loadConfig(), which looks for it.
        fx.reset(true);
        qmtest::wait(assistant().loadConfig());
        QVERIFY(assistantState().claudeAvailable);
        QCOMPARE(assistantState().engine, QStringLiteral("claude"));
        // One JSON object a line, as the agent prints them: a tool call that becomes a step, then
        // the result that ends the turn. The prefix "mcp__quillmor__" is dropped before the name
        // is translated, so the step reads like the one from the service.
        fx.claude.setStdout(
            {R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"mcp__quillmor__get_issues","input":{}}]}})",
             R"({"type":"result","result":"All **good**.","num_turns":3})"});
        StepsSeen seen;
        assistant().send(QStringLiteral("What is broken?"));
        qmtest::waitIdle();
        const AssistantState &s = assistantState();
        QCOMPARE(s.messages.size(), 2);
        QCOMPARE(s.messages[1].content, QStringLiteral("All **good**."));
        // The name "Claude Code" takes the place of the model, and num_turns supplies the count.
        QCOMPARE(s.messages[1].meta, QStringLiteral("Claude Code · ") + text("assistant.turns", {{QStringLiteral("n"), 3}}));
        QVERIFY(seen.lists.contains(QStringList{text("assistant.tools.get_issues")}));
        // The agent got the message alone, and nothing went to the service's chat.
        QVERIFY2(fx.claude.input(1).endsWith(QStringLiteral("\n\nWhat is broken?")), qPrintable(fx.claude.input(1)));
        QVERIFY(!fx.claude.input(1).contains(QStringLiteral("Earlier in this conversation")));
        QVERIFY(fx.service.requests(QStringLiteral("assistant"), QStringLiteral("POST")).isEmpty());
        // An owner with the configuration loaded: the agent may write.
        QCOMPARE(fx.service.requests(QStringLiteral("desktop/mcp-key")).last().json().value("scopes").toArray(),
                 (QJsonArray{"read", "write"}));
    }

    void localCommandIsExpandedByTheService()
    {
        fx.reset(true);
        qmtest::wait(assistant().loadConfig());
        assistant().setSite(QStringLiteral("5e1a00000006"));
        fx.claude.setStdout({R"({"type":"result","result":"Done."})"});
        // An earlier exchange and an error in the chat: the agent sees the exchange framed.
        fx.service.server->script(Script::answer(QStringLiteral("assistant"), 500).onMethod("POST"));
        // Switches to the service for one failing turn, so that the chat holds a question and an
        // error before the agent is asked.
        assistant().setEngine(QStringLiteral("server"));
        assistant().send(QStringLiteral("Before"));
        qmtest::waitIdle();
        assistant().setEngine(QStringLiteral("claude"));
        // From here the log must contain only the request that expands the command, not the
        // earlier turn or the configuration.
        fx.service.server->clearLog();
        assistant().command(QStringLiteral("seo_round"));
        qmtest::waitIdle();
        const auto gets = fx.service.requests(QStringLiteral("assistant"), QStringLiteral("GET"));
        QCOMPARE(gets.size(), 1);
        // The agent does not know the service's commands, so the service is asked for the full
        // instruction first, by name, domain and language.
        QCOMPARE(gets[0].path, QStringLiteral("/api/mobile/v1/assistant?expand=seo_round&site=bereketfirin.com&language=en"));
        const QString prompt = fx.claude.input(1);
        // The expansion takes the place of the command's title as the new message. "Before"
        // appears as history, while the error that followed it is left out.
        QVERIFY2(prompt.contains(QStringLiteral("Earlier in this conversation:\n<conversation>\nUser: Before\n</conversation>\n\n"
                                                "The user's new message:\nRun an SEO round for bereketfirin.com")),
                 qPrintable(prompt));
        QCOMPARE(assistantState().messages.last().content, QStringLiteral("Done."));
    }

    // Failures before the agent starts. Those of the key request are put into the generic text,
    // with their own wording for 403 and 402. A refused expansion shows the plan text alone, as a
    // turn on the service does.
    void localFailures_data()
    {
        QTest::addColumn<Script>("script");
        QTest::addColumn<QString>("content");
        QTest::newRow("no key for this user") << Script::answer(QStringLiteral("desktop/mcp-key"), 403,
                                                                QJsonObject{{"error", "forbidden"}, {"message", "No"}})
                                              << text("assistant.errors.generic",
                                                      {{QStringLiteral("message"), text("assistant.errors.bridgeAdmin")}});
        QTest::newRow("no plan for the key") << Script::answer(QStringLiteral("desktop/mcp-key"), 402,
                                                               QJsonObject{{"error", "plan_required"}, {"message", "No"}})
                                             << text("assistant.errors.generic",
                                                     {{QStringLiteral("message"), text("assistant.errors.planBridge")}});
        QTest::newRow("key request fails otherwise")
            << Script::answer(QStringLiteral("desktop/mcp-key"), 500, QJsonObject{{"error", "x"}, {"message", "Key service down"}})
            << text("assistant.errors.generic", {{QStringLiteral("message"), QStringLiteral("Key service down")}});
        QTest::newRow("expansion refused by the plan")
            << Script::answer(QStringLiteral("assistant"), 402, QJsonObject{{"error", "plan_required"}, {"message", "No"}}).onMethod("GET")
            << text("assistant.errors.plan");
    }

    void localFailures()
    {
        QFETCH(Script, script);
        QFETCH(QString, content);
        fx.reset(true);
        qmtest::wait(assistant().loadConfig());
        // Set after loadConfig(): the script of the last row answers a GET on the same path and
        // would otherwise be used up by the configuration.
        fx.service.server->script(script);
        // A good result is ready, so if the agent were started after all, the turn would succeed
        // and the comparison would fail.
        fx.claude.setStdout({R"({"type":"result","result":"Done."})"});
        assistant().command(QStringLiteral("weekly_report"));
        qmtest::waitIdle();
        QCOMPARE(assistantState().messages.last(), AsMsg::failure(content));
        QCOMPARE(fx.claude.calls(), 0);
    }

    void agentWithoutResultIsAnError()
    {
        fx.reset(true);
        qmtest::wait(assistant().loadConfig());
        // Of the error output only the last line with text is shown, without the newline that ends
        // it.
        fx.claude.setStderr("starting\nfatal: no network\n");
        fx.claude.setExit(1);
        assistant().send(QStringLiteral("Hi"));
        qmtest::waitIdle();
        QCOMPARE(assistantState().messages.last(),
                 AsMsg::failure(text("assistant.errors.generic", {{QStringLiteral("message"), QStringLiteral("fatal: no network")}})));
    }

    void stopEndsTheAgentWithItsError()
    {
        fx.reset(true);
        qmtest::wait(assistant().loadConfig());
        fx.claude.setStdout(
            {R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"Read","input":{"file_path":"/a"}}]}})"});
        // Keeps the fake process running after its output, so that stop() has something to end.
        fx.claude.setHang(true);
        assistant().send(QStringLiteral("Hi"));
        QVERIFY(qmtest::spinUntil([] { return !assistantState().steps.isEmpty(); }, 5000));
        // A tool without a translation shows its name, followed here by the file it was called
        // with.
        QCOMPARE(assistantState().steps, QStringList{QStringLiteral("Read · /a")});
        assistant().stop();
        qmtest::waitIdle(5000);
        QVERIFY(!fx.claude.alive(1));
        // The agent ended without a result: that is said, and kept with the chat.
        const QList<AsMsg> messages = assistantState().messages;
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0], AsMsg::user(QStringLiteral("Hi")));
        QVERIFY(messages[1].error);
        // The placeholder marks where the message goes in the translated sentence. Splitting there
        // gives the text before and after it, and the pattern below needs both, because the number
        // of seconds is different on each run.
        const QStringList around =
            text("assistant.errors.generic", {{QStringLiteral("message"), QStringLiteral("@@")}}).split(QStringLiteral("@@"));
        const QRegularExpression ended(QStringLiteral("^") + QRegularExpression::escape(around.value(0))
                                       + QStringLiteral("Claude Code exited \\(-15\\) after \\d+s")
                                       + QRegularExpression::escape(around.value(1)) + QStringLiteral("$"));
        QVERIFY2(ended.match(messages[1].content).hasMatch(), qPrintable(messages[1].content));
        const QJsonArray stored = qmtest::storedChat(kOrgA).value("messages").toArray();
        QCOMPARE(stored.size(), 2);
        // Reading the stored message back must give an equal one, error flag included.
        QCOMPARE(AsMsg::fromJson(stored[1].toObject()), messages[1]);
        // The next turn runs normally.
        fx.claude.setHang(false);
        fx.claude.setStdout({R"({"type":"result","result":"Done."})"});
        assistant().send(QStringLiteral("Again"));
        qmtest::waitIdle();
        QCOMPARE(assistantState().messages.size(), 4);
        QVERIFY(!assistantState().messages.last().error);
    }

    // A turn from another screen (the competitors' "write", the to-do list) before the
    // assistant page ever loaded the configuration: the load and its fallback come first,
    // so a machine without Claude Code is answered by the service.
    void aFirstTurnWaitsForTheConfiguration()
    {
        QVERIFY(!assistantState().config);
        QCOMPARE(assistantState().engine, QStringLiteral("claude")); // no record yet
        assistant().send(QStringLiteral("Write about the gap"));
        qmtest::waitIdle();
        QCOMPARE(fx.claude.calls(), 0);
        // Only the assistant's requests: the session may ask for other things meanwhile.
        auto log = fx.service.server->log();
        // The log is a copy, so removing entries here does not touch the server's own.
        log.removeIf([](const auto &r) { return r.path != QStringLiteral("/api/mobile/v1/assistant"); });
        // Exactly one configuration request and then one turn, in that order. The model sent with
        // the turn comes from that configuration, which shows that the turn really waited for it.
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[0].method + ' ' + log[0].path, QStringLiteral("GET /api/mobile/v1/assistant"));
        QCOMPARE(log[1].method + ' ' + log[1].path, QStringLiteral("POST /api/mobile/v1/assistant"));
        QCOMPARE(log[1].json().value("model").toString(), QStringLiteral("quill-pro"));
        QCOMPARE(assistantState().engine, QStringLiteral("server"));
        QCOMPARE(assistantState().messages.size(), 2);
        QVERIFY(!assistantState().messages[1].error);
    }

    void readOnlyOrMissingConfigurationKeepsTheAgentFromWriting()
    {
        fx.reset(true);
        // No configuration (its request fails): read only.
        fx.service.server->script(qm::standin::Script::answer(QStringLiteral("assistant"), 500).onMethod("GET").repeat(0));
        // The agent is looked for without loading the configuration, so the turn itself runs into
        // the failing request.
        qmtest::wait(qm::CliBridge::claudeAvailable(true));
        fx.claude.setStdout({R"({"type":"result","result":"ok"})"});
        assistant().send(QStringLiteral("Hi"));
        qmtest::waitIdle();
        // Without a configuration the permissions are unknown, and the key is asked for with the
        // smaller scope. Compare localTurnRunsTheAgent(), where a loaded configuration gives both
        // scopes.
        QCOMPARE(fx.service.requests(QStringLiteral("desktop/mcp-key")).last().json().value("scopes").toArray(), QJsonArray{"read"});
    }

    void claudeModelChoiceIsStoredAndRetold()
    {
        int heard = 0;
        auto sub = qm::providers::appContainer->listen(qm::assistant_controller::assistantProvider, [&heard](const auto &) { ++heard; });
        qmtest::wait(assistant().setClaudeModel(QStringLiteral("sonnet")));
        QCOMPARE(qm::Prefs::get(QStringLiteral("qm.claudeModel")).value_or(QString()), QStringLiteral("sonnet"));
        // The choice is kept in the preferences, yet the listeners of the assistant's state are
        // told, so that a view showing it can update.
        QCOMPARE(heard, 1);
        qmtest::wait(assistant().setClaudeModel(QStringLiteral("gpt")));
        // An unknown model is stored as an empty string. The "x" tells this apart from a key that
        // is not there at all, which would give "x" and fail.
        QCOMPARE(qm::Prefs::get(QStringLiteral("qm.claudeModel")).value_or(QStringLiteral("x")), QString());
    }

    // --- the framing of the local prompt

    void localPromptFraming_data()
    {
        // Counts the messages before the new one. The loop in localPromptFraming() runs up to and
        // including this number, so 0 gives one message, 1 gives two and -1 gives an empty
        // history.
        QTest::addColumn<int>("earlier");
        QTest::addColumn<QString>("expansion");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a first message alone") << 0 << ""
                                               << "m0";
        QTest::newRow("a command without history") << -1 << "Do X"
                                                   << "Do X";
        // The last entry is the new message because of its place in the list: m1 is framed that
        // way although the loop gives it the assistant's role.
        QTest::newRow("one earlier message")
            << 1 << ""
            << "Earlier in this conversation:\n<conversation>\nUser: m0\n</conversation>\n\nThe user's new message:\nm1";
    }

    void localPromptFraming()
    {
        QFETCH(int, earlier);
        QFETCH(QString, expansion);
        QFETCH(QString, expected);
        QList<AsMsg> history;
        for (int i = 0; i <= earlier; ++i)
            history << AsMsg{i % 2 ? "assistant" : "user", QStringLiteral("m%1").arg(i), std::nullopt, false};
        QCOMPARE(qm::local_prompt::frame(history, expansion), expected);
    }

    // The error is removed before counting. m0 to m19 are the earlier messages, and the last
    // twelve of them are m8 to m19; had "oops" used up a place, the frame would begin with m9. The
    // new message comes on top of the twelve.
    void localPromptKeepsTheLastTwelve()
    {
        QList<AsMsg> history;
        for (int i = 0; i < 20; ++i)
            history << AsMsg{i % 2 ? "assistant" : "user", QStringLiteral("m%1").arg(i), std::nullopt, false};
        history.insert(15, AsMsg::failure(QStringLiteral("oops")));
        history << AsMsg::user(QStringLiteral("new"));
        const QString prompt = qm::local_prompt::frame(history, QString());
        QVERIFY(prompt.startsWith(QStringLiteral("Earlier in this conversation:\n<conversation>\nUser: m8\n\nAssistant: m9")));
        QVERIFY(prompt.endsWith(QStringLiteral("Assistant: m19\n</conversation>\n\nThe user's new message:\nnew")));
        QVERIFY(!prompt.contains(QStringLiteral("oops")));
        QCOMPARE(prompt.count(QStringLiteral(": m")), 12);
    }

    void expansionPathEncodesItsValues()
    {
        const QJsonObject cmd{{"name", "seo round&x"}, {"args", QJsonObject{{"site", "a b+c.example"}, {"language", "tr"}}}};
        const QString path = qm::api::expansionPath(cmd);
        // The name and the domain hold characters that mean something in a query. "&" would start
        // a new parameter and "+" can be read as a space, so they become %26 and %2B, and a space
        // becomes %20.
        QCOMPARE(path, QStringLiteral("assistant?expand=seo%20round%26x&site=a%20b%2Bc.example&language=tr"));
        const QUrlQuery q(path.mid(path.indexOf('?') + 1));
        QCOMPARE(q.queryItemValue("site", QUrl::FullyDecoded), QStringLiteral("a b+c.example"));
    }

    // These keys are put together from a prefix and a code while the program runs. Every
    // combination listed is therefore looked up in both languages.
    void bundlesHoldEveryFamilyMember_data()
    {
        QTest::addColumn<QString>("key");
        for (const QString &c : qm::AsConfig::defaultCommands()) {
            QTest::newRow(qPrintable("commands." + c)) << QStringLiteral("assistant.commands.") + c;
            QTest::newRow(qPrintable("commandsDesc." + c)) << QStringLiteral("assistant.commandsDesc.") + c;
        }
        for (const char *m : {"default", "opus", "sonnet", "haiku"})
            QTest::newRow(m) << QStringLiteral("assistant.claudeModels.") + QLatin1String(m);
        for (const char *t : {"list_sites", "get_site_overview", "get_issues", "get_keywords", "complete_agent_task"})
            QTest::newRow(t) << QStringLiteral("assistant.tools.") + QLatin1String(t);
        // Every error text the chat can show.
        for (const char *e : {"busy", "rateLimited", "generic", "network", "plan", "bridgeAdmin", "planBridge"})
            QTest::newRow(qPrintable(QStringLiteral("errors.") + QLatin1String(e)))
                << QStringLiteral("assistant.errors.") + QLatin1String(e);
    }

    void bundlesHoldEveryFamilyMember()
    {
        QFETCH(QString, key);
        for (const char *code : {"tr", "en"}) {
            qmtest::wait(qm::I18n::use(QString::fromLatin1(code)));
            // A text equal to its key is refused too, because the user would then see the bare
            // key.
            QVERIFY2(qm::I18n::has(key) && qm::i18n::tr(key) != key, qPrintable(QString::fromLatin1(code) + ": " + key));
        }
        // The language is shared by the whole process, and the other tests expect English.
        qmtest::wait(qm::I18n::use(QStringLiteral("en")));
    }
};

QM_TEST_MAIN(AssistantControllerTest)
#include "assistant_controller_test.moc"
