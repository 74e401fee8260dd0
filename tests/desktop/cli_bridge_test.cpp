// The Claude Code bridge against a fake agent on PATH and the stand-in service: the exact
// command line, the prompt on standard input, the agent's configuration, the events made
// of its output, the service keys, stopping, and the run's temporary folder.
#include "test_main.h"
#include "core/api/api_error.h"
#include "core/auth/session.h"
#include "core/prefs.h"
#include "desktop/cli_bridge.h"
#include "fake_claude.h"
#include "service_fixture.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSettings>

using qm::CliBridge;

namespace {

using Events = QList<QJsonObject>;

// Drains a run into a list. An exception thrown by the run passes through the co_await to the
// caller, which is what lets the key tests hand this task to failureOf.
QCoro::Task<Events> collect(QCoro::AsyncGenerator<QJsonObject> events)
{
    Events out;
    for (auto it = co_await events.begin(); it != events.end(); co_await ++it)
        out << *it;
    co_return out;
}

// Reads events into `out` as they come, until the run ends.
QCoro::Task<> pump(QCoro::AsyncGenerator<QJsonObject> events, Events *out, bool *done)
{
    // A failure is swallowed so that `done` is set on either ending; the stop tests spin on that
    // flag. Both pointers lead to locals of the test, which must outlive the run.
    try {
        for (auto it = co_await events.begin(); it != events.end(); co_await ++it)
            *out << *it;
    } catch (...) {
    }
    *done = true;
}

// Takes the first event and drops the run.
QCoro::Task<> firstOnly(QCoro::AsyncGenerator<QJsonObject> events, Events *out)
{
    // A run that ends without an event makes begin() equal end(), and `out` stays empty. The
    // generator is a parameter, so it is destroyed with this coroutine while the run still stands
    // at its first event; droppedRunCleansUp depends on that.
    auto it = co_await events.begin();
    if (it != events.end())
        *out << *it;
}

// One tool_use block of an agent message. Without input the field is left out altogether, so such
// blocks also cover a tool call that carries no "input".
QJsonObject toolUse(const QString &name, const QJsonObject &input = {})
{
    QJsonObject o{{"type", "tool_use"}, {"id", "tu_" + name}, {"name", name}};
    if (!input.isEmpty())
        o.insert("input", input);
    return o;
}

// One call makes one agent message, and the bridge counts turns by message: two tools in one
// message give a single step event, a message with text alone gives none.
QByteArray assistantLine(const QJsonArray &content)
{
    return qmtest::jsonLine({{"type", "assistant"}, {"message", QJsonObject{{"role", "assistant"}, {"content", content}}}});
}

// Adds the type to a copy of the fields, so a row states only what matters to it, and leaving out
// num_turns makes the bridge count the turns itself.
QByteArray resultLine(QJsonObject fields)
{
    fields.insert("type", "result");
    return qmtest::jsonLine(fields);
}

// Matches by name prefix in the shared temporary folder, not by run, so the checks built on it
// assume that no other bridge is running on the machine.
QStringList bridgeFolders()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("quillmor-bridge*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// The expected event for one agent message that uses tools. `turn` starts at 1, and `tools` holds
// the shortened labels, not the raw tool names.
QJsonObject step(int turn, const QStringList &tools)
{
    return {{"type", "step"}, {"turn", turn}, {"tools", QJsonArray::fromStringList(tools)}};
}

// Failures of the agent itself, a missing one included, arrive as this event. A failure to get the
// service key is thrown instead.
QJsonObject cliError(const QString &message) { return {{"type", "error"}, {"code", "cli"}, {"message", message}}; }

} // namespace

// The fixtures live as long as the test object and init() puts them back before each test and data
// row, so call numbers such as claude.args(1) start again at 1 every time.
class CliBridgeTest : public QObject {
    Q_OBJECT
    qmtest::ServiceFixture fx;
    qmtest::FakeClaude claude;
    // Holds the preferences file and the project folders. It is not emptied between tests, so the
    // project folders are made with mkpath, which also succeeds when the folder exists.
    QTemporaryDir scratch;
    // Set by signIn and part of the name under which a service key is stored: "qm.bridgeKey.",
    // this id, then ".rw" or ".r".
    QString org;

    // `projectDir` chooses the mode: no value means assistant mode, a path means code mode in that
    // folder. `write` chooses the scope of the key and the rules given to the agent. `org` is read
    // here, so signIn must come first.
    QCoro::AsyncGenerator<QJsonObject> run(bool write = true, std::optional<QString> projectDir = std::nullopt,
                                           QString prompt = QStringLiteral("How are my sites?"))
    {
        return CliBridge::runClaude(QStringLiteral("test-pc"), QStringLiteral("English"), org, prompt, write, projectDir);
    }

    // Waits for the end of the run, with 15 seconds for the agent's start, its pause and its exit.
    // A hanging agent needs pump or firstOnly instead.
    Events runAll(bool write = true, std::optional<QString> projectDir = std::nullopt)
    {
        return qmtest::wait(collect(run(write, projectDir)), 15000);
    }

    // The id is read only after the sign-in has finished, since the store's value and its
    // organisation must both be there. A later call for another account replaces `org` as well.
    void signIn(const QString &email, const QString &password)
    {
        qmtest::wait(qm::session::signIn(email, password));
        org = qm::AuthStore::instance().value().org->value(QStringLiteral("id")).toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip all test functions, so none of them runs without a
        // scratch folder.
        QVERIFY(scratch.isValid());
        fx.start();
        // An INI file in the scratch folder keeps the tests away from the settings of the user who
        // runs them.
        qm::Prefs::initWith(std::make_unique<QSettings>(scratch.filePath("prefs.ini"), QSettings::IniFormat));
        claude.install();
        // Set in this process only; commandLine reads it back from the agent, which shows that the
        // agent inherits the client's environment.
        qputenv("FAKE_MARK", "from-the-client");
    }

    // Qt Test calls this before every test and data row. storedKeys counts on it to leave no key
    // behind from the row before.
    void init()
    {
        fx.reset();
        claude.reset();
        claude.setPresent(true);
        // The default is a run that ends by itself with one success line, enough for the tests
        // that look only at arguments, keys or configuration.
        claude.setStdout({resultLine({{"subtype", "success"}, {"is_error", false}, {"result", "All good."}, {"num_turns", 2}})});
        // The preferences outlive a test, so a model left by commandLine or setModel would
        // otherwise add --model to later runs and change the name in their done event.
        qmtest::wait(CliBridge::setModel(QString()));
        signIn(QStringLiteral("demo@quillmor.example"), QStringLiteral("demo-pass-2026"));
    }

    // Runs after each test, a failed one too, and so makes the removal of the run's folder a
    // condition of every ending: success, error, stop or drop.
    void cleanup() { QVERIFY2(bridgeFolders().isEmpty(), qPrintable(bridgeFolders().join(", "))); }

    void commandLine_data()
    {
        // `tail` is what follows the seven leading arguments, compared exactly and in order;
        // `model` is the name expected in the done event.
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("codeMode");
        QTest::addColumn<QString>("storedModel");
        QTest::addColumn<QStringList>("tail");
        QTest::addColumn<QString>("model");
        // Shared by read-write and read-only rows: `write` changes the rules and the key, never
        // this part of the command line.
        const QStringList assistant{"--allowedTools", "mcp__quillmor", "--tools", "", "--no-session-persistence"};
        const QStringList code{"--allowedTools",
                               "Read,Edit,Write,Glob,Grep,mcp__quillmor",
                               "--tools",
                               "Read,Edit,Write,Glob,Grep",
                               "--permission-mode",
                               "acceptEdits",
                               "--no-session-persistence"};
        QTest::newRow("assistant, default model") << true << false << "" << assistant << "Claude Code";
        QTest::newRow("assistant, read-only, sonnet")
            << false << false << "sonnet" << (assistant + QStringList{"--model", "sonnet"}) << "Claude Code · Sonnet";
        QTest::newRow("code mode, opus") << true << true << "opus" << (code + QStringList{"--model", "opus"}) << "Claude Code · Opus";
        // A preference edited by hand never becomes an option of the agent.
        QTest::newRow("stored value outside the four") << true << false << "--dangerously-skip-permissions" << assistant << "Claude Code";
    }

    void commandLine()
    {
        QFETCH(bool, write);
        QFETCH(bool, codeMode);
        QFETCH(QString, storedModel);
        QFETCH(QStringList, tail);
        QFETCH(QString, model);
        // Written straight to the preferences, because CliBridge::setModel replaces an unknown
        // value and the last row's would never reach the run.
        qmtest::wait(qm::Prefs::set(QStringLiteral("qm.claudeModel"), storedModel));
        const QString project = scratch.filePath("site-repo");
        QDir().mkpath(project);

        const Events events = runAll(write, codeMode ? std::optional<QString>(project) : std::nullopt);
        QCOMPARE(claude.calls(), 1);
        const QStringList args = claude.args(1);
        QCOMPARE(args.mid(0, 6), (QStringList{"-p", "--output-format", "stream-json", "--verbose", "--strict-mcp-config", "--mcp-config"}));
        // Arguments 0 to 5 are fixed and those from 7 on are the row's tail. Argument 6 is a path
        // that differs from run to run, so only its file name and folder prefix are checked.
        QVERIFY(args.value(6).endsWith(QStringLiteral("/mcp.json")));
        QVERIFY(QFileInfo(args.value(6)).path().contains(QStringLiteral("quillmor-bridge")));
        QCOMPARE(args.mid(7), tail);
        // Code mode works in the project; assistant mode in the run's own folder.
        if (codeMode)
            QCOMPARE(claude.cwd(1), QFileInfo(project).canonicalFilePath());
        else
            QCOMPARE(claude.cwd(1), QFileInfo(args.value(6)).path());
        QCOMPARE(claude.env(1), QStringLiteral("from-the-client"));

        // The whole input comes on standard input: the rules, a blank line, the request.
        const QString input = claude.input(1);
        QVERIFY(input.endsWith(QStringLiteral("\n\nHow are my sites?")));
        if (codeMode) {
            QVERIFY(input.startsWith(QStringLiteral("You are fixing an SEO issue in the source code")));
            QVERIFY(input.contains(QStringLiteral("Answer in English. Finish with a short Markdown summary")));
        } else {
            QVERIFY(input.startsWith(QStringLiteral("You are the Quillmor Assistant running inside")));
            // Comparing with a flag checks both directions: the read-only sentence must be present
            // when `write` is false and absent when it is true. The next line does the reverse for
            // the limits on writing.
            QCOMPARE(input.contains(QStringLiteral("This run is read-only: do not try write tools.")), !write);
            QCOMPARE(input.contains(QStringLiteral("at most 3 fix PRs and 2 new articles")), write);
        }

        QCOMPARE(events.size(), 1);
        // The 2 comes from num_turns in init()'s result line; no step was seen, so a count of
        // steps would give 0.
        QCOMPARE(events[0], (QJsonObject{{"type", "done"}, {"text", "All good."}, {"model", model}, {"turns", 2}, {"stopReason", "end"}}));
    }

    void agentConfiguration()
    {
        runAll();
        // Read after the run, since the run itself requests and stores the key. The suffix is
        // ".rw" because runAll writes by default.
        const QString key = fx.storage.entries.value("qm.bridgeKey." + org + ".rw");
        QVERIFY(key.startsWith("qmk_"));
        // Compared byte for byte, so spacing and member order count. QJsonObject sorts its keys
        // and would put "headers" before "type", so a configuration written through it would fail
        // here.
        const QByteArray expected = "{\"mcpServers\":{\"quillmor\":{\"type\":\"http\",\"url\":\"" + fx.server->origin().toUtf8()
            + "/api/mcp\",\"headers\":{\"Authorization\":\"Bearer " + key.toUtf8() + "\"}}}}";
        QCOMPARE(claude.mcpConfig(1), expected);
    }

    void events_data()
    {
        // `output` and the labels in `expected` may hold @PROJECT@ marks, which events() replaces
        // with the real folder. `pause` goes to the fake agent as it is.
        QTest::addColumn<QList<QByteArray>>("output");
        QTest::addColumn<QByteArray>("stderrText");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("pause");
        QTest::addColumn<bool>("codeMode");
        QTest::addColumn<Events>("expected");

        const QByteArray init =
            qmtest::jsonLine({{"type", "system"}, {"subtype", "init"}, {"tools", QJsonArray{"mcp__quillmor__list_sites"}}});
        const QByteArray textOnly = assistantLine({QJsonObject{{"type", "text"}, {"text", "Let me look."}}});
        // Gives one step with two labels. The text block is dropped, the "mcp__quillmor__" prefix
        // is cut, and the pattern is added after a dot: "get_issues · site_42".
        const QByteArray twoTools =
            assistantLine({QJsonObject{{"type", "text"}, {"text", "Checking."}}, toolUse("mcp__quillmor__list_sites"),
                           toolUse("mcp__quillmor__get_issues", QJsonObject{{"pattern", "site_42"}})});
        const QByteArray oneTool = assistantLine({toolUse("mcp__quillmor__get_site")});
        // Has no num_turns, so the done event must carry the number of steps seen: 3 in the first
        // row, 1 in the rows with file paths.
        const QByteArray done3 = resultLine({{"subtype", "success"}, {"is_error", false}, {"result", "Three sites."}});

        // Only the three messages with tools count. The init line, the plain text, the message
        // without tools, the blank lines and "[1,2]", which is valid JSON but no object, give no
        // event. Two equal messages in a row stay two steps, 2 and 3.
        QTest::newRow("steps, noise and a result without num_turns")
            << QList<QByteArray>{init, "Loading tools…", textOnly, "", "   ", twoTools, oneTool, "[1,2]", oneTool, done3} << QByteArray()
            << 0 << QByteArray() << false
            << Events{
                   step(1, {"list_sites", "get_issues · site_42"}), step(2, {"get_site"}), step(3, {"get_site"}),
                   QJsonObject{{"type", "done"}, {"text", "Three sites."}, {"model", "Claude Code"}, {"turns", 3}, {"stopReason", "end"}}};
        // Reaching the limit is a normal end, not an error: the run gives "done" with its own stop
        // reason, and num_turns is taken as reported, 25, though no step was seen.
        QTest::newRow("turn limit")
            << QList<QByteArray>{resultLine({{"subtype", "error_max_turns"}, {"is_error", false}, {"num_turns", 25}})} << QByteArray() << 0
            << QByteArray() << false
            << Events{
                   QJsonObject{{"type", "done"}, {"text", ""}, {"model", "Claude Code"}, {"turns", 25}, {"stopReason", "max_iterations"}}};
        // The result's own text wins over the exit code: the agent exits with 1, yet no "exited
        // (1)" message is made.
        QTest::newRow("error result with its text")
            << QList<QByteArray>{resultLine({{"subtype", "error_during_execution"}, {"is_error", true}, {"result", "API overloaded"}})}
            << QByteArray() << 1 << QByteArray() << false << Events{cliError("API overloaded")};
        QTest::newRow("error result without text gives the subtype")
            << QList<QByteArray>{resultLine({{"subtype", "error_during_execution"}, {"is_error", true}, {"result", ""}})} << QByteArray()
            << 1 << QByteArray() << false << Events{cliError("error_during_execution")};
        // With neither a result nor error text, the message is built from the exit code and the
        // run's length. The pause of 1.1 brings the length past one second, so whole seconds give
        // 1.
        QTest::newRow("no result, no error text") << QList<QByteArray>{oneTool} << QByteArray() << 1 << QByteArray("1.1") << false
                                                  << Events{step(1, {"get_site"}), cliError("Claude Code exited (1) after 1s")};
        // The last line that is not blank is taken: the trailing line breaks are skipped and the
        // earlier warning is ignored. It also comes before the exit code message.
        QTest::newRow("no result, the last line of the error text")
            << QList<QByteArray>{} << QByteArray("Warning: slow start\nError: not logged in\n\n") << 1 << QByteArray() << false
            << Events{cliError("Error: not logged in")};
        // Four cases in one message. A path inside the project loses the folder; "-old" only
        // shares its leading characters and stays whole; other letter case and a doubled slash
        // still give "b.html"; a search pattern is not treated as a path.
        QTest::newRow("file tools relative to the project")
            << QList<QByteArray>{assistantLine({toolUse("Edit", QJsonObject{{"file_path", "@PROJECT@/src/Page.tsx"}}),
                                                toolUse("Read", QJsonObject{{"file_path", "@PROJECT@-old/a.html"}}),
                                                toolUse("Write", QJsonObject{{"file_path", "@PROJECTUP@//b.html"}}),
                                                toolUse("Grep", QJsonObject{{"pattern", "<title>"}})}),
                                 done3}
            << QByteArray() << 0 << QByteArray() << true
            << Events{
                   step(1, {"Edit · src/Page.tsx", "Read · @PROJECT@-old/a.html", "Write · b.html", "Grep · <title>"}),
                   QJsonObject{{"type", "done"}, {"text", "Three sites."}, {"model", "Claude Code"}, {"turns", 1}, {"stopReason", "end"}}};
        QTest::newRow("assistant mode keeps paths whole")
            << QList<QByteArray>{assistantLine({toolUse("Read", QJsonObject{{"file_path", "/srv/site/a.html"}})}), done3} << QByteArray()
            << 0 << QByteArray() << false
            << Events{
                   step(1, {"Read · /srv/site/a.html"}),
                   QJsonObject{{"type", "done"}, {"text", "Three sites."}, {"model", "Claude Code"}, {"turns", 1}, {"stopReason", "end"}}};
    }

    void events()
    {
        QFETCH(QList<QByteArray>, output);
        QFETCH(QByteArray, stderrText);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, pause);
        QFETCH(bool, codeMode);
        QFETCH(Events, expected);
        const QString project = scratch.filePath("Project");
        QDir().mkpath(project);
        // "@PROJECTUP@": the folder in other letter case, as an agent on Windows may report it.
        const auto withProject = [&](QByteArray text) {
            return text.replace("@PROJECTUP@", project.toUpper().toUtf8()).replace("@PROJECT@", project.toUtf8());
        };
        QList<QByteArray> lines;
        for (const QByteArray &l : output)
            lines << withProject(l);
        claude.setStdout(lines);
        if (!stderrText.isEmpty())
            claude.setStderr(stderrText);
        claude.setExit(exitCode);
        if (!pause.isEmpty())
            claude.setPause(pause);
        Events got = runAll(true, codeMode ? std::optional<QString>(project) : std::nullopt);
        Events want;
        // Works on a copy of each event, because the expected labels hold the same marks as the
        // output and need the same folder put in.
        for (QJsonObject e : expected) {
            if (e.contains("tools")) {
                QJsonArray tools;
                for (const QJsonValue &t : e.value("tools").toArray())
                    tools.append(QString::fromUtf8(withProject(t.toString().toUtf8())));
                e.insert("tools", tools);
            }
            want << e;
        }
        // The run's length in whole seconds: a loaded machine may make it longer than the
        // agent's pause, never shorter.
        static const QRegularExpression seconds(QStringLiteral("^(.* after )(\\d+)s$"));
        const auto wantLength = seconds.match(want.constLast().value("message").toString());
        // value() gives an empty object when the run produced no events; the pattern then does not
        // match, and the comparison below reports the difference instead of a crash here.
        const auto gotLength = seconds.match(got.value(got.size() - 1).value("message").toString());
        // Group 1 is the text up to "after ", group 2 the seconds. For "after 3s" against an
        // expected "after 1s", 3 lies within 1 to 6, so the message is set to the expected one
        // before the comparison. Any other leading text is left alone and fails there.
        if (wantLength.hasMatch() && gotLength.hasMatch() && gotLength.captured(1) == wantLength.captured(1)) {
            const int w = wantLength.captured(2).toInt(), g = gotLength.captured(2).toInt();
            QVERIFY2(g >= w && g <= w + 5, qPrintable(gotLength.captured(0)));
            got.last().insert("message", wantLength.captured(0));
        }
        QCOMPARE(got, want);
    }

    void lastLineWithoutBreak()
    {
        // The bytes are handed over as they are, not as a list of lines. A result still waiting
        // for its line break when the output closes must be read all the same.
        claude.setStdoutRaw(resultLine({{"subtype", "success"}, {"is_error", false}, {"result", "Tail"}, {"num_turns", 1}}));
        const Events got = runAll();
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].value("text").toString(), QStringLiteral("Tail"));
    }

    void storedKeys_data()
    {
        // "-" in `stored` means that no entry is put in the storage at all; `requested` tells
        // whether the run must then ask the service for a key.
        QTest::addColumn<bool>("write");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("requested");
        QTest::newRow("stored key, read-write") << true << "qmk_stored" << false;
        QTest::newRow("stored key, read-only") << false << "qmk_stored" << false;
        QTest::newRow("empty stored value") << true << "" << true;
        QTest::newRow("nothing stored, read-only") << false << "-" << true;
    }

    void storedKeys()
    {
        QFETCH(bool, write);
        QFETCH(QString, stored);
        QFETCH(bool, requested);
        // The entry is named by organisation and scope, so a read-only run looks under ".r" and a
        // read-write run under ".rw".
        const QString storageKey = "qm.bridgeKey." + org + (write ? ".rw" : ".r");
        if (stored != QLatin1String("-"))
            fx.storage.entries.insert(storageKey, stored);
        runAll(write);
        const auto posts = fx.requests("desktop/mcp-key", "POST");
        QCOMPARE(posts.size(), requested ? 1 : 0);
        const QString key = fx.storage.entries.value(storageKey);
        if (requested) {
            const QJsonObject body = posts[0].json();
            QCOMPARE(body.value("client").toString(), QStringLiteral("Claude Code (Asistan)"));
            QCOMPARE(body.value("device").toString(), QStringLiteral("test-pc"));
            QCOMPARE(body.value("scopes").toArray(), write ? (QJsonArray{"read", "write"}) : (QJsonArray{"read"}));
            QVERIFY(key.startsWith("qmk_"));
        } else {
            QCOMPARE(key, stored);
        }
        // Wherever the key came from, the storage or the service, the agent must be given the one
        // that is stored now.
        QVERIFY(claude.mcpConfig(1).contains(("Bearer " + key).toUtf8()));
        // The other scope's entry is a separate key, untouched.
        QVERIFY(!fx.storage.entries.contains("qm.bridgeKey." + org + (write ? ".r" : ".rw")));
    }

    void keysOutliveTheSession()
    {
        runAll(false);
        const QString key = fx.storage.entries.value("qm.bridgeKey." + org + ".r");
        qmtest::wait(qm::session::signOut());
        signIn(QStringLiteral("demo@quillmor.example"), QStringLiteral("demo-pass-2026"));
        runAll(false);
        // One request over both runs: signing out leaves the entry in place, and the same account
        // leads back to the same organisation and so to the same entry name.
        QCOMPARE(fx.requests("desktop/mcp-key", "POST").size(), 1);
        QCOMPARE(fx.storage.entries.value("qm.bridgeKey." + org + ".r"), key);
    }

    void keyRefusedBeforeAnything()
    {
        // A viewer may not have a key with the write scope.
        signIn(QStringLiteral("viewer@quillmor.example"), QStringLiteral("viewer-pass-2026"));
        // The refusal is thrown out of the generator, not sent as an error event. It is rethrown
        // below because the test needs its type and code.
        const auto failure = qmtest::failureOf(collect(run(true)));
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const qm::ApiError &e) {
            QCOMPARE(e.code, QStringLiteral("forbidden"));
        } catch (...) {
            QFAIL("not an ApiError");
        }
        // No call at all shows that the key is obtained before the agent is started.
        QCOMPARE(claude.calls(), 0);
    }

    void replyWithoutKey()
    {
        // The reply is a success by status and by "ok", but its data holds no key. The bridge must
        // fail by itself, and the last check makes sure that nothing was stored for a later run to
        // pick up.
        fx.server->script(qm::standin::Script::answer("desktop/mcp-key", 200, QJsonObject{{"ok", true}, {"data", QJsonObject{}}}));
        const auto failure = qmtest::failureOf(collect(run()));
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const qm::CliBridgeError &e) {
            QCOMPARE(e.text(), QStringLiteral("no key"));
        } catch (...) {
            QFAIL("not the bridge's failure");
        }
        QCOMPARE(claude.calls(), 0);
        QVERIFY(!fx.storage.entries.contains("qm.bridgeKey." + org + ".rw"));
    }

    void missingAgent()
    {
        claude.setPresent(false);
        // Asks for a fresh look, which also proves that no other agent on PATH would answer in
        // place of the fake one.
        QCOMPARE(qmtest::wait(CliBridge::claudeAvailable(true)), false);
        const Events got = runAll();
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].value("type").toString(), QStringLiteral("error"));
        QCOMPARE(got[0].value("code").toString(), QStringLiteral("cli"));
        QVERIFY(!got[0].value("message").toString().isEmpty());
    }

    void availabilityIsRemembered()
    {
        // With true the bridge looks again and replaces the remembered answer; without it the last
        // answer stands in both directions: still true after the agent is gone, still false after
        // it is back.
        QCOMPARE(qmtest::wait(CliBridge::claudeAvailable(true)), true);
        claude.setPresent(false);
        QCOMPARE(qmtest::wait(CliBridge::claudeAvailable()), true);
        QCOMPARE(qmtest::wait(CliBridge::claudeAvailable(true)), false);
        claude.setPresent(true);
        QCOMPARE(qmtest::wait(CliBridge::claudeAvailable()), false);
    }

    void stopEndsTheRun()
    {
        CliBridge::stop(); // nothing runs: nothing happens
        claude.setStdout({assistantLine({toolUse("mcp__quillmor__list_sites")})});
        // The agent prints its line and then stays, so only stop() can end this run.
        claude.setHang(true);
        Events got;
        bool done = false;
        auto task = pump(run(), &got, &done);
        // The first event proves that the agent has started; a stop() before that would not test
        // the ending of a live process.
        QVERIFY(qmtest::spinUntil([&] { return !got.isEmpty(); }, 10000));
        QCOMPARE(got.size(), 1);
        QCOMPARE(bridgeFolders().size(), 1); // the run's folder exists while it runs
        QVERIFY(claude.alive(1));
        CliBridge::stop();
        QVERIFY(qmtest::spinUntil([&] { return done; }, 10000));
        QVERIFY(done);
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[1].value("code").toString(), QStringLiteral("cli"));
        // -15 stands for an end by SIGTERM, signal 15. The seconds that follow depend on the
        // machine, so only the beginning is compared.
        QVERIFY2(got[1].value("message").toString().startsWith(QStringLiteral("Claude Code exited (-15) after ")),
                 qPrintable(got[1].value("message").toString()));
        QVERIFY(!claude.alive(1));
    }

    void stopActsOnTheNewestRun()
    {
        claude.setStdout({assistantLine({toolUse("mcp__quillmor__list_sites")})});
        claude.setHang(true);
        Events first, second;
        bool firstDone = false, secondDone = false;
        auto a = pump(run(), &first, &firstDone);
        // The second run starts only after the first has given an event, which fixes the order:
        // call 1 is the older agent, call 2 the newer.
        QVERIFY(qmtest::spinUntil([&] { return !first.isEmpty(); }, 10000));
        auto b = pump(run(), &second, &secondDone);
        QVERIFY(qmtest::spinUntil([&] { return !second.isEmpty(); }, 10000));
        CliBridge::stop();
        QVERIFY(qmtest::spinUntil([&] { return secondDone; }, 10000));
        QVERIFY(secondDone);
        QVERIFY(!firstDone);
        QVERIFY(claude.alive(1));
        QVERIFY(!claude.alive(2));
        // The newer run's end leaves the older one stoppable.
        CliBridge::stop();
        QVERIFY(qmtest::spinUntil([&] { return firstDone; }, 10000));
        QVERIFY(firstDone);
        QCOMPARE(first.last().value("type").toString(), QStringLiteral("error"));
    }

    void droppedRunCleansUp()
    {
        claude.setStdout({assistantLine({toolUse("mcp__quillmor__list_sites")})});
        claude.setHang(true);
        Events got;
        // Returns after one event with the generator already destroyed, so the checks below see
        // what the run's destruction alone has done.
        qmtest::wait(firstOnly(run(), &got));
        QCOMPARE(got.size(), 1);
        // The folder goes at once; the agent nobody reads is ended.
        QVERIFY(bridgeFolders().isEmpty());
        // The agent's end is waited for, unlike the folder's removal, because the process may take
        // a moment to go after it has been told to.
        QVERIFY(qmtest::spinUntil([&] { return !claude.alive(1); }, 10000));
        QVERIFY(!claude.alive(1));
        CliBridge::stop(); // the dropped run is no longer the running one
    }

    void setModel_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        // These are the accepted values, each stored unchanged. The two rows after them are not
        // accepted, and the match is sensitive to letter case.
        for (const char *m : {"", "opus", "sonnet", "haiku"})
            QTest::newRow(*m ? m : "empty") << QString(m) << QString(m);
        QTest::newRow("unknown") << "gpt-5"
                                 << "";
        QTest::newRow("letter case") << "Opus"
                                     << "";
    }

    void setModel()
    {
        QFETCH(QString, value);
        QFETCH(QString, stored);
        // A known model is stored first, so the test can tell replacing from ignoring: an unknown
        // value must clear "haiku", not leave it in place.
        qmtest::wait(qm::Prefs::set(QStringLiteral("qm.claudeModel"), QStringLiteral("haiku")));
        qmtest::wait(CliBridge::setModel(value));
        QCOMPARE(qm::Prefs::get(QStringLiteral("qm.claudeModel")), std::optional<QString>(stored));
        QCOMPARE(CliBridge::model(), stored);
    }
};

// The .moc file is included after this because the Q_OBJECT class is defined in a .cpp file, and
// its generated code needs the full class definition.
QM_TEST_MAIN(CliBridgeTest)
#include "cli_bridge_test.moc"
