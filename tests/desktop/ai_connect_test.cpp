// The MCP registration on real files in a private home, with a fake Claude Code command
// on PATH and the stand-in service: the tools' paths, the probes, the configuration
// writers with their backups, refused files, the Claude Code commands and the skill, and
// Claude Desktop's keys.
#include "test_main.h"
#include "core/api/api_error.h"
#include "core/auth/session.h"
#include "core/prefs.h"
#include "desktop/ai_connect.h"
#include "desktop/ai_paths.h"
#include "fake_claude.h"
#include "file_size_limit.h"
#include "service_fixture.h"
#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <sys/stat.h>

using qm::AiClientId;
using qm::AiClientState;
using qm::AiConnect;
using qm::AiConnectError;
using qm::AiStatus;

// QtTest keeps the cells of a data table as QVariant, so these types need a declaration as
// metatype before addColumn and QFETCH name them. It has to stand outside any namespace.
Q_DECLARE_METATYPE(qm::AiClientId)
Q_DECLARE_METATYPE(qm::platform::EnvList)

namespace {

using namespace std::chrono_literals;

// A file that cannot be opened reads as "<missing>", so a comparison tells an absent file from an
// empty one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // The folder is made too, so a test that writes a tool's file also makes the tool look
    // installed.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // QVERIFY returns from this helper only: the test is marked as failed but its caller runs on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The failure's code ("none" when it succeeded), with the detail after a colon.
QString outcome(std::exception_ptr failure)
{
    if (!failure)
        return QStringLiteral("none");
    // Rethrown to sort it by type. Handlers are tried in order, so the one for std::exception has
    // to be last or it could take the failures derived from it.
    try {
        std::rethrow_exception(failure);
    } catch (const AiConnectError &e) {
        // A detail that is present but empty still adds the colon: code "cli" with an empty detail
        // gives "cli: ", while code "api" without one gives "api".
        return e.code + (e.detail ? QStringLiteral(": ") + *e.detail : QString());
    } catch (const qm::ApiError &e) {
        return QStringLiteral("ApiError ") + e.code;
    } catch (const std::exception &e) {
        return QStringLiteral("other: ") + QString::fromUtf8(e.what());
    }
}

QString connectOutcome(AiClientId id) { return outcome(qmtest::failureOf(AiConnect::connect(id, QStringLiteral("test-pc")), 15000)); }
QString disconnectOutcome(AiClientId id) { return outcome(qmtest::failureOf(AiConnect::disconnect(id), 15000)); }

// A tool's file as the user keeps it: other servers and settings.
const QByteArray kUsersFile = "{\n  \"theme\": \"dark\",\n  \"mcpServers\": {\n    \"notes\": {\"command\": \"notes-mcp\"},\n"
                              "    \"search\": {\"url\": \"https://search.example/mcp\"}\n  }\n}\n";
// Has "notes" but neither "theme" nor "search", so fullDisk() can tell an untouched backup from a
// fresh copy of kUsersFile.
const QByteArray kOlderBackup = "{\n  \"mcpServers\": {\n    \"notes\": {\"command\": \"notes-mcp\"}\n  }\n}\n";

// Whether `bytes` is a whole file of the user's: a JSON object with their servers.
bool keepsUsersServers(const QByteArray &bytes)
{
    // A file cut off in the middle does not parse. An empty object parses but lacks "notes", so a
    // rewrite that lost the servers is caught as well.
    QJsonParseError error{};
    const QJsonObject o = QJsonDocument::fromJson(bytes, &error).object();
    return error.error == QJsonParseError::NoError && o.value("mcpServers").toObject().contains("notes");
}

qm::platform::EnvList env(std::initializer_list<std::pair<const char *, const char *>> vars)
{
    qm::platform::EnvList out;
    for (const auto &[k, v] : vars)
        out.append({QString::fromUtf8(k), QString::fromUtf8(v)});
    return out;
}

} // namespace

// The tests work through AiConnect on files below a home made anew for each, then read the files,
// the fake command's calls and the service's log to see what was done. The service, the fake
// command and the preferences are shared by all tests, so init() has to clear what the last one
// left.
class AiConnectTest : public QObject {
    Q_OBJECT
    qmtest::ServiceFixture fx;
    qmtest::FakeClaude claude;
    // Holds the preferences and all the homes. Members are destroyed in reverse order, so the last
    // home goes before the folder around it.
    QTemporaryDir scratch;
    std::unique_ptr<QTemporaryDir> home;

    QString endpoint() const { return fx.server->origin() + QStringLiteral("/api/mcp"); }
    // Also the value init() gives XDG_CONFIG_HOME, so the files of VS Code and Claude Desktop
    // follow it while Cursor's hangs off the home.
    QString config() const { return home->filePath(QStringLiteral(".config")); }
    QString cursorFile() const { return home->filePath(QStringLiteral(".cursor/mcp.json")); }
    QString vscodeFile() const { return config() + QStringLiteral("/Code/User/mcp.json"); }
    QString desktopFile() const { return config() + QStringLiteral("/Claude/claude_desktop_config.json"); }
    QString skillFile() const { return home->filePath(QStringLiteral(".claude/skills/quillmor/SKILL.md")); }

    QList<AiClientState> scan() { return qmtest::wait(AiConnect::scan()); }
    AiStatus statusOf(AiClientId id)
    {
        const auto states = scan();
        // Indexed by the enumerator's value, so it relies on scan() listing the tools in that
        // order; scanStates() pins it as Claude Desktop, Claude Code, Cursor, VS Code.
        return states.at(int(id)).status;
    }

    // Short only where a test waits it out: a loaded machine makes the other commands slow too.
    static auto shortCommandLimit()
    {
        // The limit is shared by the whole process. The returned guard takes it back when it is
        // destroyed, so the caller must keep it in a variable until the test ends.
        AiConnect::setCommandLimitForTesting(2s);
        return qScopeGuard([] { AiConnect::setCommandLimitForTesting({}); });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        fx.start();
        // Kept in the scratch folder and not in a home, so the preferences outlive each test's
        // home.
        qm::Prefs::initWith(std::make_unique<QSettings>(scratch.filePath("prefs.ini"), QSettings::IniFormat));
        claude.install();
    }

    void init()
    {
        fx.reset();
        claude.reset();
        claude.setPresent(true);
        claude.setNpx(true);
        // QTemporaryDir fills in the X's. The new folder is made before the old object is
        // released, and releasing it deletes the previous test's files.
        home = std::make_unique<QTemporaryDir>(scratch.filePath("home-XXXXXX"));
        // The paths are worked out from these two variables, so they must point into the new home
        // before anything looks for a tool's file.
        qputenv("HOME", home->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config().toUtf8());
        // The home is new but the preferences are not: with a key id left by an earlier test, a
        // disconnect would try to revoke that test's key.
        qmtest::wait(qm::Prefs::set(QStringLiteral("qm.desktop.claudeDesktopKeyId"), std::nullopt));
        qmtest::wait(qm::session::signIn(QStringLiteral("demo@quillmor.example"), QStringLiteral("demo-pass-2026")));
    }

    // ---- where the files are

    void windowsPaths_data()
    {
        QTest::addColumn<qm::platform::EnvList>("environment");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<QString>("vscode");
        QTest::addColumn<QString>("skill");
        // Three different roots show which one each file uses: APPDATA for Claude Desktop and VS
        // Code, USERPROFILE for Cursor and the skill, and HOME for none while USERPROFILE is set.
        QTest::newRow("profile and application data")
            << env({{"USERPROFILE", "C:\\Users\\derya"}, {"APPDATA", "D:\\Roaming"}, {"HOME", "C:\\other"}})
            << "D:\\Roaming\\Claude\\claude_desktop_config.json"
            << "C:\\Users\\derya\\.cursor\\mcp.json"
            << "D:\\Roaming\\Code\\User\\mcp.json"
            << "C:\\Users\\derya\\.claude\\skills\\quillmor\\SKILL.md";
        // HOME takes the place of the profile, and the application data folder falls back to
        // AppData\Roaming below it.
        QTest::newRow("HOME without USERPROFILE, no APPDATA")
            << env({{"HOME", "C:\\home\\d"}}) << "C:\\home\\d\\AppData\\Roaming\\Claude\\claude_desktop_config.json"
            << "C:\\home\\d\\.cursor\\mcp.json"
            << "C:\\home\\d\\AppData\\Roaming\\Code\\User\\mcp.json"
            << "C:\\home\\d\\.claude\\skills\\quillmor\\SKILL.md";
        // Without a home the files would hang off the drive's root: there are none.
        QTest::newRow("no home at all") << env({}) << ""
                                        << ""
                                        << ""
                                        << "";
        // A relative path would depend on the folder the program was started from, so neither
        // variable counts and no file has a path.
        QTest::newRow("relative folders count as missing") << env({{"USERPROFILE", "Users\\d"}, {"APPDATA", "Roaming"}}) << ""
                                                           << ""
                                                           << ""
                                                           << "";
    }

    void windowsPaths()
    {
        QFETCH(qm::platform::EnvList, environment);
        QFETCH(QString, desktop);
        QFETCH(QString, cursor);
        QFETCH(QString, vscode);
        QFETCH(QString, skill);
        // The folders come from the list and not from the real environment, so the Windows rules
        // are checked on whatever system runs the test.
        const auto files = qm::ai_paths::filesOf(qm::ai_paths::windowsFolders(environment));
        QCOMPARE(files.claudeDesktop, desktop);
        QCOMPARE(files.cursor, cursor);
        QCOMPARE(files.vscode, vscode);
        QCOMPARE(files.skill, skill);
    }

    void posixPaths_data()
    {
        QTest::addColumn<qm::platform::EnvList>("environment");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("vscode");
        QTest::newRow("XDG folder") << env({{"HOME", "/home/d"}, {"XDG_CONFIG_HOME", "/cfg"}}) << "/cfg/Claude/claude_desktop_config.json"
                                    << "/home/d/.claude.json"
                                    << "/cfg/Code/User/mcp.json";
        // The home ends in a slash here, and the paths must not double it. The relative "cfg"
        // gives way to .config below the home.
        QTest::newRow("relative XDG folder is ignored")
            << env({{"HOME", "/home/d/"}, {"XDG_CONFIG_HOME", "cfg"}}) << "/home/d/.config/Claude/claude_desktop_config.json"
            << "/home/d/.claude.json"
            << "/home/d/.config/Code/User/mcp.json";
        QTest::newRow("no home") << env({}) << ""
                                 << ""
                                 << "";
    }

    void posixPaths()
    {
        QFETCH(qm::platform::EnvList, environment);
        QFETCH(QString, desktop);
        QFETCH(QString, code);
        QFETCH(QString, vscode);
        const auto files = qm::ai_paths::filesOf(qm::ai_paths::posixFolders(environment));
        QCOMPARE(files.claudeDesktop, desktop);
        QCOMPARE(files.claudeCode, code);
        QCOMPARE(files.vscode, vscode);
    }

    void pathsOfThisRun()
    {
        QCOMPARE(AiConnect::cursorConfig(), cursorFile());
        QCOMPARE(AiConnect::vscodeConfig(), vscodeFile());
        QCOMPARE(AiConnect::claudeDesktopConfig(), desktopFile());
        QCOMPARE(AiConnect::skillPath(), skillFile());
        QCOMPARE(AiConnect::mcpEndpoint(), endpoint());
    }

    // ---- probing

    void scanStates()
    {
        // The home is empty. Claude Code is found through its command, so it alone counts as
        // installed; the others are looked for by their folders.
        QList<AiClientState> states = scan();
        QCOMPARE(states,
                 (QList<AiClientState>{{AiClientId::claudeDesktop, AiStatus::notInstalled, std::nullopt},
                                       {AiClientId::claudeCode, AiStatus::notConnected, std::nullopt},
                                       {AiClientId::cursor, AiStatus::notInstalled, std::nullopt},
                                       {AiClientId::vscode, AiStatus::notInstalled, std::nullopt}}));
        QCOMPARE(AiConnect::lastScan(), std::optional(states));

        // A folder without a file in it is enough to count as installed but not connected.
        QDir().mkpath(QFileInfo(desktopFile()).path());
        QDir().mkpath(QFileInfo(cursorFile()).path());
        writeFile(vscodeFile(), R"({"servers": {"quillmor": {"type": "http"}}})");
        writeFile(home->filePath(".claude.json"), R"({"numStartups": 4, "mcpServers": {"quillmor": {"type": "http"}}})");
        // Without npx Claude Desktop is still found, but its state carries "noNode"; the other
        // three carry no detail.
        claude.setNpx(false);
        states = scan();
        QCOMPARE(states,
                 (QList<AiClientState>{{AiClientId::claudeDesktop, AiStatus::notConnected, QStringLiteral("noNode")},
                                       {AiClientId::claudeCode, AiStatus::connected, std::nullopt},
                                       {AiClientId::cursor, AiStatus::notConnected, std::nullopt},
                                       {AiClientId::vscode, AiStatus::connected, std::nullopt}}));

        // Unreadable as an object, or the entry in the wrong table: not connected.
        writeFile(vscodeFile(), R"({"mcpServers": {"quillmor": {}}})");
        writeFile(cursorFile(), "{ // mine\n}");
        claude.setPresent(false);
        states = scan();
        // .claude.json still has the entry from above: a command that is gone outweighs it.
        QCOMPARE(states.at(1).status, AiStatus::notInstalled);
        QCOMPARE(states.at(2).status, AiStatus::notConnected);
        QCOMPARE(states.at(3).status, AiStatus::notConnected);
    }

    // ---- writing the configuration files

    void newFile_data()
    {
        QTest::addColumn<AiClientId>("id");
        QTest::addColumn<QString>("tableKey");
        QTest::addColumn<bool>("typed");
        QTest::newRow("Cursor") << AiClientId::cursor << "mcpServers" << false;
        QTest::newRow("VS Code") << AiClientId::vscode << "servers" << true;
    }

    void newFile()
    {
        QFETCH(AiClientId, id);
        QFETCH(QString, tableKey);
        QFETCH(bool, typed);
        const QString path = id == AiClientId::cursor ? cursorFile() : vscodeFile();
        // The folder has to be there first, or the status below would be notInstalled.
        QDir().mkpath(QFileInfo(path).path());
        QCOMPARE(statusOf(id), AiStatus::notConnected);
        QCOMPARE(connectOutcome(id), QStringLiteral("none"));
        const QString entry = typed ? QStringLiteral("      \"type\": \"http\",\n      \"url\": \"%1\"\n").arg(endpoint())
                                    : QStringLiteral("      \"url\": \"%1\"\n").arg(endpoint());
        // The two-argument arg() fills both places in one pass, so text within the entry is not
        // taken for a placeholder. The whole text is compared: two spaces per level and a newline
        // at the end.
        QCOMPARE(QString::fromUtf8(readFile(path)),
                 QStringLiteral("{\n  \"%1\": {\n    \"quillmor\": {\n%2    }\n  }\n}\n").arg(tableKey, entry));
        QVERIFY(!QFileInfo::exists(path + ".quillmor-bak"));
        QCOMPARE(statusOf(id), AiStatus::connected);
    }

    void keepsEverythingElse()
    {
        // Nested values on one line, a number written 1.50 and members after the table: each is
        // something a plain parse and write could reorder or change.
        const QByteArray before = "{\n  \"theme\": \"dark\",\n  \"servers\": {\n    \"github\": {\"type\": \"http\", \"url\": "
                                  "\"https://api.githubcopilot.example/mcp\"},\n"
                                  "    \"local\": {\"command\": \"node\", \"args\": [\"server.js\", \"--port\", 8080]}\n  },\n"
                                  "  \"inputs\": [{\"id\": \"token\", \"password\": true}],\n  \"ratio\": 1.50\n}\n";
        writeFile(vscodeFile(), before);
        QCOMPARE(connectOutcome(AiClientId::vscode), QStringLiteral("none"));
        const QByteArray connected = readFile(vscodeFile());
        // The backup is the file as it was, spacing included, not a formatted copy.
        QCOMPARE(readFile(vscodeFile() + ".quillmor-bak"), before);
        // The layout is made uniform, but the members keep their order, the new entry goes last in
        // its table and 1.50 does not become 1.5.
        const QByteArray expected =
            QStringLiteral("{\n  \"theme\": \"dark\",\n  \"servers\": {\n    \"github\": {\n      \"type\": \"http\",\n"
                           "      \"url\": \"https://api.githubcopilot.example/mcp\"\n    },\n    \"local\": {\n"
                           "      \"command\": \"node\",\n      \"args\": [\n        \"server.js\",\n        \"--port\",\n"
                           "        8080\n      ]\n    },\n    \"quillmor\": {\n      \"type\": \"http\",\n      \"url\": \"%1\"\n"
                           "    }\n  },\n  \"inputs\": [\n    {\n      \"id\": \"token\",\n      \"password\": true\n    }\n  ],\n"
                           "  \"ratio\": 1.50\n}\n")
                .arg(endpoint())
                .toUtf8();
        QCOMPARE(connected, expected);

        // Connecting again replaces the entry where it stands.
        writeFile(vscodeFile(), QByteArray(connected).replace("\"quillmor\": {", "\"quillmor\": {\"old\": 1,"));
        // The stale "old" member must go, so the entry is replaced whole rather than merged, and
        // the result equals the first one byte for byte.
        QCOMPARE(connectOutcome(AiClientId::vscode), QStringLiteral("none"));
        QCOMPARE(readFile(vscodeFile()), expected);

        QCOMPARE(disconnectOutcome(AiClientId::vscode), QStringLiteral("none"));
        // The backup moves on with each rewrite: it now holds the connected file, and no longer
        // the one from before the first connect.
        QCOMPARE(readFile(vscodeFile() + ".quillmor-bak"), expected);
        const QByteArray after = readFile(vscodeFile());
        QVERIFY(!after.contains("quillmor"));
        QVERIFY(after.indexOf("\"github\"") < after.indexOf("\"local\""));
        QVERIFY(after.indexOf("\"theme\"") < after.indexOf("\"servers\"") && after.indexOf("\"inputs\"") < after.indexOf("\"ratio\""));
        QCOMPARE(statusOf(AiClientId::vscode), AiStatus::notConnected);
    }

    void tableOfAnotherShape_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // The "@" stands for the endpoint, put in when comparing. A table that is no object is
        // replaced in its place, so "a" still comes before it and "b" after it.
        QTest::newRow("list") << QByteArray(R"({"a": 1, "mcpServers": ["x"], "b": 2})")
                              << QByteArray(R"({"a":1,"mcpServers":{"quillmor":{"url":"@"}},"b":2})");
        QTest::newRow("text") << QByteArray(R"({"mcpServers": "none"})") << QByteArray(R"({"mcpServers":{"quillmor":{"url":"@"}}})");
        // A file with nothing but white space is taken as an empty object; other text that does
        // not parse is refused, as in refusedFiles().
        QTest::newRow("empty file") << QByteArray("") << QByteArray(R"({"mcpServers":{"quillmor":{"url":"@"}}})");
        QTest::newRow("blank file") << QByteArray(" \n\t\n") << QByteArray(R"({"mcpServers":{"quillmor":{"url":"@"}}})");
    }

    void tableOfAnotherShape()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        writeFile(cursorFile(), before);
        QCOMPARE(connectOutcome(AiClientId::cursor), QStringLiteral("none"));
        // Parsed and written compactly, so spacing is left out of the comparison but the order of
        // the members is not.
        const auto written = qm::OrderedJson::parse(readFile(cursorFile()));
        QVERIFY(written);
        QCOMPARE(written->toCompact(), QByteArray(after).replace("@", endpoint().toUtf8()));
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The entry is there for a reader that allows comments, yet the file is refused: writing
        // it back would lose the comment.
        QTest::newRow("comments") << QByteArray("{\n  // my servers\n  \"mcpServers\": {\"quillmor\": {}}\n}\n");
        QTest::newRow("trailing comma") << QByteArray("{\"mcpServers\": {\"quillmor\": {},},}");
        QTest::newRow("a list") << QByteArray("[{\"mcpServers\": {}}]");
        QTest::newRow("not JSON") << QByteArray("mcpServers = quillmor");
    }

    void refusedFiles()
    {
        QFETCH(QByteArray, content);
        writeFile(cursorFile(), content);
        QCOMPARE(connectOutcome(AiClientId::cursor), QStringLiteral("badJson: ") + cursorFile());
        QCOMPARE(disconnectOutcome(AiClientId::cursor), QStringLiteral("badJson: ") + cursorFile());
        QCOMPARE(readFile(cursorFile()), content);
        QVERIFY(!QFileInfo::exists(cursorFile() + ".quillmor-bak"));
        QCOMPARE(statusOf(AiClientId::cursor), AiStatus::notConnected);
    }

    void disconnectWithoutEntry()
    {
        QCOMPARE(disconnectOutcome(AiClientId::cursor), QStringLiteral("none")); // no file at all
        QVERIFY(!QFileInfo::exists(cursorFile()));
        // The odd spacing would be evened out by a rewrite, so the same bytes afterwards show that
        // the file was left alone.
        const QByteArray content = "{\"mcpServers\":   {\"other\": {}}}";
        writeFile(cursorFile(), content);
        QCOMPARE(disconnectOutcome(AiClientId::cursor), QStringLiteral("none"));
        QCOMPARE(readFile(cursorFile()), content);
        QVERIFY(!QFileInfo::exists(cursorFile() + ".quillmor-bak"));
    }

    void unwritableFile()
    {
        // A file where the folder should be: the folder cannot be made (permissions would not
        // stop a test run as root).
        writeFile(home->filePath(".cursor"), "not a folder");
        const QString got = connectOutcome(AiClientId::cursor);
        QVERIFY2(got.startsWith(QStringLiteral("io: cannot create")), qPrintable(got));
        QCOMPARE(readFile(home->filePath(".cursor")), QByteArray("not a folder"));
    }

    void noHomeFolder()
    {
        // Set but empty, which has to count like no home. init() sets both variables again for the
        // next test.
        qputenv("HOME", "");
        qunsetenv("XDG_CONFIG_HOME");
        const auto states = scan();
        QCOMPARE(states.at(0).status, AiStatus::notInstalled);
        QCOMPARE(states.at(2).status, AiStatus::notInstalled);
        QCOMPARE(connectOutcome(AiClientId::cursor), QStringLiteral("io: no home folder is set"));
        // An empty home joined with the rest of the path would have given this file at the root of
        // the disk.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/.cursor/mcp.json")));
    }

    // ---- Claude Desktop and its keys

    void claudeDesktopKeys()
    {
        QDir().mkpath(QFileInfo(desktopFile()).path());
        QCOMPARE(connectOutcome(AiClientId::claudeDesktop), QStringLiteral("none"));
        // The second connect asks for a key of its own and rewrites the file, which is why the
        // backup further down holds the first key.
        QCOMPARE(connectOutcome(AiClientId::claudeDesktop), QStringLiteral("none"));
        const auto posts = fx.requests("desktop/mcp-key", "POST");
        QCOMPARE(posts.size(), 2);
        QCOMPARE(posts[0].json(), (QJsonObject{{"client", "Claude Desktop"}, {"device", "test-pc"}}));
        const QJsonObject second = QJsonDocument::fromJson(readFile(desktopFile())).object();
        const QJsonObject entry = second.value("mcpServers").toObject().value("quillmor").toObject();
        QCOMPARE(entry.value("command").toString(), QStringLiteral("npx"));
        QCOMPARE(entry.value("args").toArray(), (QJsonArray{"-y", "@quillmor/mcp"}));
        const QString key = entry.value("env").toObject().value("QUILLMOR_API_KEY").toString();
        QVERIFY(key.startsWith("qmk_"));
        // The id is kept apart from the key: the key goes into the tool's file, the id into the
        // preferences, where disconnect finds what to revoke.
        const auto stored = qm::Prefs::get(QStringLiteral("qm.desktop.claudeDesktopKeyId"));
        QVERIFY(stored && !stored->isEmpty());
        QVERIFY(!readFile(desktopFile() + ".quillmor-bak").contains(key.toUtf8())); // the backup holds the first key

        QCOMPARE(disconnectOutcome(AiClientId::claudeDesktop), QStringLiteral("none"));
        const auto deletes = fx.requests("desktop/mcp-key/" + *stored, "DELETE");
        QCOMPARE(deletes.size(), 1);
        QCOMPARE(deletes[0].status, 200);
        QCOMPARE(fx.server->log().last().method, QStringLiteral("DELETE"));
        QVERIFY(!qm::Prefs::get(QStringLiteral("qm.desktop.claudeDesktopKeyId")));
        QVERIFY(!readFile(desktopFile()).contains("quillmor"));
        // Nothing more to revoke the second time.
        QCOMPARE(disconnectOutcome(AiClientId::claudeDesktop), QStringLiteral("none"));
        // Counted over the whole test: neither the second connect nor the second disconnect has
        // sent a DELETE.
        const auto log = fx.server->log();
        QCOMPARE(std::count_if(log.begin(), log.end(), [](const auto &r) { return r.method == QLatin1String("DELETE"); }), 1);
    }

    // The files hold the service's address and, for Claude Desktop, its key: a file the
    // program creates is the owner's only, whatever the umask; an existing one keeps its
    // mode, and so does its backup.
    void fileModes_data()
    {
        QTest::addColumn<AiClientId>("client");
        QTest::addColumn<int>("existing"); // the mode of the file before; -1: none
        QTest::addColumn<int>("mode");
        QTest::newRow("Claude Desktop, new") << AiClientId::claudeDesktop << -1 << 0600;
        QTest::newRow("Claude Desktop, 0644 kept") << AiClientId::claudeDesktop << 0644 << 0644;
        QTest::newRow("Cursor, new") << AiClientId::cursor << -1 << 0600;
        QTest::newRow("Cursor, 0640 kept") << AiClientId::cursor << 0640 << 0640;
        QTest::newRow("VS Code, new") << AiClientId::vscode << -1 << 0600;
    }
    void fileModes()
    {
        QFETCH(AiClientId, client);
        QFETCH(int, existing);
        QFETCH(int, mode);
        const QString path = client == AiClientId::claudeDesktop ? desktopFile()
            : client == AiClientId::cursor                       ? cursorFile()
                                                                 : vscodeFile();
        QDir().mkpath(QFileInfo(path).path());
        // Only the nine permission bits are kept. A file that is not there gives -1, the same
        // value as in the "existing" column.
        const auto modeOf = [](const QString &file) {
            struct stat st {};
            return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
        };
        if (existing >= 0) {
            writeFile(path, "{\"theme\": \"dark\"}\n");
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(existing)), 0);
        }
        // With umask 022 a file made in the usual way would be 0644, so 0600 has to come from the
        // program. The umask belongs to the whole process; it is put back before the first check,
        // as a failed check leaves the function.
        const mode_t before = ::umask(022);
        const QString result = connectOutcome(client);
        ::umask(before);
        QCOMPARE(result, QStringLiteral("none"));
        QVERIFY(readFile(path).contains("quillmor"));
        QCOMPARE(modeOf(path), mode);
        // For a new file this expects -1, so it also checks that no backup was made.
        QCOMPARE(modeOf(path + ".quillmor-bak"), existing);
    }

    // A full disk loses nothing: the file and its backup stay whole (the backup at most
    // replaced by a whole copy of the file), the failure is "io", and a key issued for
    // Claude Desktop is revoked and not kept. Twice, since a second try once emptied the
    // backup too.
    void fullDisk_data()
    {
        QTest::addColumn<AiClientId>("client");
        QTest::addColumn<bool>("backupFits");
        QTest::newRow("Cursor, nothing fits") << AiClientId::cursor << false;
        QTest::newRow("Cursor, only the backup fits") << AiClientId::cursor << true;
        QTest::newRow("Claude Desktop, nothing fits") << AiClientId::claudeDesktop << false;
        QTest::newRow("Claude Desktop, only the backup fits") << AiClientId::claudeDesktop << true;
    }
    void fullDisk()
    {
        QFETCH(AiClientId, client);
        QFETCH(bool, backupFits);
        const QString path = client == AiClientId::cursor ? cursorFile() : desktopFile();
        writeFile(path, kUsersFile);
        writeFile(path + ".quillmor-bak", kOlderBackup);
        QStringList outcomes;
        {
            // With the size of kUsersFile as the limit a copy of it just fits, while the same file
            // with an entry added does not; with 0 not one byte can be written. The block ends the
            // limit before the checks.
            const qmtest::FileSizeLimit full(backupFits ? rlim_t(kUsersFile.size()) : 0);
            outcomes << connectOutcome(client) << connectOutcome(client);
        }
        // "File too large" is the system's text for a write past the limit, so this shows that the
        // failure came from there.
        for (const QString &got : outcomes)
            QVERIFY2(got.startsWith(QStringLiteral("io: cannot ")) && got.contains(QStringLiteral("File too large")), qPrintable(got));
        QCOMPARE(readFile(path), kUsersFile);
        // With room for it, the backup is renewed before the file itself fails; with none the
        // older one has to survive.
        QCOMPARE(readFile(path + ".quillmor-bak"), backupFits ? kUsersFile : kOlderBackup);
        // The file and its backup: no half-written temporary file is left beside them.
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files).size(), 2);
        QCOMPARE(statusOf(client), AiStatus::notConnected);
        if (client == AiClientId::claudeDesktop) {
            const auto issued = fx.requests("desktop/mcp-key", "POST");
            QCOMPARE(issued.size(), 2);
            const auto log = fx.server->log();
            QCOMPARE(std::count_if(log.begin(), log.end(), [](const auto &r) { return r.method == QLatin1String("DELETE"); }), 2);
            QVERIFY(!qm::Prefs::get(QStringLiteral("qm.desktop.claudeDesktopKeyId")));
        }
    }

    // Killed at any moment of a rewrite, the program leaves the file and a backup whole.
    void killsDuringWrites()
    {
        writeFile(cursorFile(), kUsersFile);
        // A kill may come before the first rewrite, and the check of the backup needs one to be
        // there from the start.
        writeFile(cursorFile() + ".quillmor-bak", kUsersFile);
        QProcess writer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home->path());
        writer.setProcessEnvironment(environment);
        writer.start(QStringLiteral(QM_CONFIG_WRITER), {});
        QVERIFY(writer.waitForStarted(10000));
        QSet<bool> seen; // connected or not at a kill: both, or nothing was rewritten
        // A round of connect and disconnect (four files replaced) takes some milliseconds; on a
        // loaded machine it may take longer than the first 300 kills allow, so more follow,
        // later ones, until a kill has also met the file connected.
        for (int round = 0; round < 300 || (seen.size() < 2 && round < 600); ++round) {
            // The first 300 rounds draw a number below 12000, the later ones below 200000, so a
            // slow machine gets kills that come later in a round.
            const int span = round < 300 ? 12000 : 200000;
            writer.write(QStringLiteral("kill %1\n").arg(QRandomGenerator::global()->bounded(span)).toUtf8());
            // waitForReadyRead() may return with part of a line. Reading the files before the
            // whole answer is in could catch the writer still at work.
            while (!writer.canReadLine())
                QVERIFY(writer.waitForReadyRead(10000));
            QCOMPARE(writer.readLine(), QByteArray("killed\n"));
            const QByteArray file = readFile(cursorFile());
            const QByteArray backup = readFile(cursorFile() + ".quillmor-bak");
            QVERIFY2(keepsUsersServers(file), qPrintable(QStringLiteral("round %1, file: %2").arg(round).arg(QString::fromUtf8(file))));
            QVERIFY2(keepsUsersServers(backup),
                     qPrintable(QStringLiteral("round %1, backup: %2").arg(round).arg(QString::fromUtf8(backup))));
            // A set of two possible values, so its size reaches 2 once the file was met both with
            // and without the entry.
            seen << file.contains("quillmor");
        }
        writer.closeWriteChannel();
        QVERIFY(writer.waitForFinished(5000));
        QCOMPARE(seen.size(), 2);
    }

    void claudeDesktopRefusals_data()
    {
        QTest::addColumn<bool>("npx");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("keyRequests");
        // A status of 0 leaves the service's usual answer in place, and an empty file column means
        // that no file is written.
        QTest::newRow("no npx") << false << 0 << QJsonObject() << QByteArray() << "noNode" << 0;
        QTest::newRow("plan required") << true << 402 << QJsonObject{{"error", "plan_required"}, {"message", "Upgrade your plan."}}
                                       << QByteArray() << "ApiError plan_required" << 1;
        // The reply succeeds but has an id and no key. One request was made, and still neither a
        // file nor an id may be kept.
        QTest::newRow("reply without a key") << true << 200 << QJsonObject{{"ok", true}, {"data", QJsonObject{{"id", "k1"}}}}
                                             << QByteArray() << "api" << 1;
        // No key is issued for a file that could not take it.
        QTest::newRow("refused file") << true << 0 << QJsonObject() << QByteArray("{,}") << "badJson: @" << 0;
    }

    void claudeDesktopRefusals()
    {
        QFETCH(bool, npx);
        QFETCH(int, status);
        QFETCH(QJsonObject, reply);
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        QFETCH(int, keyRequests);
        claude.setNpx(npx);
        QDir().mkpath(QFileInfo(desktopFile()).path());
        if (!file.isEmpty())
            writeFile(desktopFile(), file);
        if (status)
            fx.server->script(qm::standin::Script::answer("desktop/mcp-key", status, reply));
        QCOMPARE(connectOutcome(AiClientId::claudeDesktop), QString(expected).replace("@", desktopFile()));
        QCOMPARE(fx.requests("desktop/mcp-key", "POST").size(), keyRequests);
        // Whatever the refusal, the file is as it was: still absent, or with its old content.
        QCOMPARE(readFile(desktopFile()), file.isEmpty() ? QByteArray("<missing>") : file);
        QVERIFY(!qm::Prefs::get(QStringLiteral("qm.desktop.claudeDesktopKeyId")));
    }

    // ---- Claude Code

    void claudeCodeConnect()
    {
        QCOMPARE(connectOutcome(AiClientId::claudeCode), QStringLiteral("none"));
        QCOMPARE(claude.calls(), 1);
        QCOMPARE(claude.args(1), (QStringList{"mcp", "add", "--scope", "user", "--transport", "http", "quillmor", endpoint()}));
        const QByteArray skill = readFile(skillFile());
        QVERIFY(skill.startsWith("---"));
        QCOMPARE(skill, readFile(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + "/standin/fixtures/downloads/quillmor-skill.md"));
        const auto downloads = fx.requests("/downloads/quillmor-skill.md", "GET");
        QCOMPARE(downloads.size(), 1);
        // The session is signed in, yet its token must not go along with this download.
        QVERIFY(downloads[0].header("authorization").isEmpty());

        QCOMPARE(disconnectOutcome(AiClientId::claudeCode), QStringLiteral("none"));
        QCOMPARE(claude.args(2), (QStringList{"mcp", "remove", "--scope", "user", "quillmor"}));
        QVERIFY(QFileInfo::exists(skillFile())); // the skill stays
    }

    void claudeCodeOutcomes_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("skill");
        // Exit code 1 with "already exists" in the output is the wanted end state, so it counts as
        // done and the skill is still installed.
        QTest::newRow("already registered") << 1 << QByteArray() << QByteArray("MCP server quillmor already exists in user config\n")
                                            << "none" << true;
        QTest::newRow("already registered, said on stdout") << 1 << QByteArray("quillmor already exists") << QByteArray() << "none" << true;
        // The error output wins over the standard output, and the white space around it is cut
        // off.
        QTest::newRow("failure with its error text")
            << 1 << QByteArray("usage…") << QByteArray("  Error: invalid URL\n\n") << "cli: Error: invalid URL" << false;
    }

    void claudeCodeOutcomes()
    {
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QFETCH(QString, expected);
        QFETCH(bool, skill);
        claude.setExit(exitCode);
        claude.setStdoutRaw(out);
        claude.setStderr(err);
        QCOMPARE(connectOutcome(AiClientId::claudeCode), expected);
        QCOMPARE(QFileInfo::exists(skillFile()), skill);
    }

    void claudeCodeTimeLimit()
    {
        const auto restore = shortCommandLimit();
        claude.setHang(true);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(connectOutcome(AiClientId::claudeCode), QStringLiteral("cli: "));
        QVERIFY2(clock.elapsed() < 12000, qPrintable(QString::number(clock.elapsed()))); // the limit, well before the default 20 s
        // Giving up on the command is not enough: its process must be gone too, not left hanging.
        QVERIFY(!claude.alive(1));
        // Removing counts as done whatever the command does.
        QCOMPARE(disconnectOutcome(AiClientId::claudeCode), QStringLiteral("none"));
    }

    void claudeCodeMissing()
    {
        const auto restore = shortCommandLimit(); // a program that never started is waited out too
        claude.setPresent(false);
        QCOMPARE(connectOutcome(AiClientId::claudeCode), QStringLiteral("cli: "));
        QCOMPARE(disconnectOutcome(AiClientId::claudeCode), QStringLiteral("none"));
        QVERIFY(!QFileInfo::exists(skillFile()));
    }

    void skillThatIsNotOne()
    {
        writeFile(skillFile(), "---\nname: quillmor\n---\nold skill\n");
        qm::standin::Script s;
        s.path = QStringLiteral("/downloads/quillmor-skill.md");
        s.status = 200;
        // The answer is a 200, but a web page and not a skill, so the status alone must not let it
        // replace the old file.
        s.body = "<html>maintenance</html>";
        s.contentType = "text/html";
        fx.server->script(s);
        // The registration counts by itself: a skill that cannot be installed does not make the
        // connect fail.
        QCOMPARE(connectOutcome(AiClientId::claudeCode), QStringLiteral("none"));
        QCOMPARE(readFile(skillFile()), QByteArray("---\nname: quillmor\n---\nold skill\n"));
        // A failed download leaves it too, and the registration stands.
        fx.server->script(qm::standin::Script::answer("/downloads/quillmor-skill.md", 500));
        QCOMPARE(connectOutcome(AiClientId::claudeCode), QStringLiteral("none"));
        QCOMPARE(readFile(skillFile()), QByteArray("---\nname: quillmor\n---\nold skill\n"));
    }
};

QM_TEST_MAIN(AiConnectTest)
#include "ai_connect_test.moc"
