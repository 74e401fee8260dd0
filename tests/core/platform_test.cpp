/*
 * Checks how programs are looked up, how their command lines are quoted for cmd.exe and how the
 * process environment is read. The lookup functions take the environment as an ordered list and
 * the file system as two callbacks, so the windows and the posix variants both run on one host
 * against a FakeTree. That tree records the paths tested and the folders listed, which lets a test
 * check the search order and where the search stops. The last two tests work on the real process
 * environment instead, and runningProgram also on real files, with POSIX path separators and
 * permission bits.
 */
#include "test_main.h"
#include "core/platform.h"
#include <QFile>
#include <QSet>
#include <QtTest>
#include <stdexcept>

using namespace qm;
using namespace qm::platform;

namespace {

// A file tree given as tables: files that exist, and each folder's sub-folders. Folders
// listed in `broken` fail to be listed; files in `unreadable` fail to be tested.
struct FakeTree {
    QSet<QString> files;
    QMap<QString, QStringList> folders;
    QSet<QString> broken;
    QSet<QString> unreadable;
    // Mutable because fs() is const and its callbacks write here through a const this. Both lists
    // grow across calls until a test clears them.
    mutable QStringList tested;
    mutable QStringList listed;

    // The callbacks keep a pointer to this tree, so the tree must outlive the returned FileSystem.
    // A temporary FakeTree is enough only within the one expression that uses it.
    FileSystem fs() const
    {
        return {[this](const QString &p) {
                    // Recorded before the throw, so a path that fails to be tested still appears
                    // in the list.
                    tested << p;
                    if (unreadable.contains(p))
                        throw std::runtime_error("access denied");
                    return files.contains(p);
                },
                [this](const QString &f) {
                    listed << f;
                    // A folder that was never set up fails just like a broken one, as listing a
                    // missing folder would. Searches therefore meet failures in most of these
                    // trees.
                    if (broken.contains(f) || !folders.contains(f))
                        throw std::runtime_error("cannot list");
                    return folders.value(f);
                }};
    }
};

const QString kHome = QStringLiteral("C:\\Users\\ada");
const QString kAppData = QStringLiteral("C:\\Users\\ada\\AppData\\Roaming");

// The caller's variables come after the fixed ones and duplicates are kept, since the order of
// Path and PATH entries is part of what is tested. There is no search path unless the caller gives
// one.
EnvList winEnv(EnvList extra = {})
{
    EnvList env{{"USERPROFILE", kHome}, {"APPDATA", kAppData}, {"PATHEXT", ".COM;.EXE;.BAT;.CMD"}};
    env.append(extra);
    return env;
}

QString ext(const QString &editor, const QString &folder) { return kHome + "\\" + editor + "\\extensions\\" + folder; }

QString extBinary(const QString &editor, const QString &folder) { return ext(editor, folder) + "\\resources\\native-binary\\claude.exe"; }

// Stands for a missing .npmrc: the posix functions get their file reader as an argument, and this
// one finds nothing.
QString noFile(const QString &) { return {}; }

} // namespace

class PlatformTest : public QObject {
    Q_OBJECT
private slots:
    void windowsSearchFolders();
    void windowsFindExecutable_data();
    void windowsFindExecutable();
    void windowsExtensionOrder();
    void windowsFileErrorsReachTheCaller();
    void windowsFindClaude();
    void windowsClaudeOnPathWins();
    void windowsClaudeFolderFailures();
    void windowsClaudeFallbacks();
    void windowsNeedsShell_data();
    void windowsNeedsShell();
    void quoteForCmd_data();
    void quoteForCmd();
    void cmdArguments();
    void posixSearch();
    void posixFindClaude();
    void runningProgram();
    void processEnvironmentOrder();
};

void PlatformTest::windowsSearchFolders()
{
    // Variable names match in any letter case and each match adds its folders in environment
    // order: Path gives A and B, PATH gives C, path gives D. PATHS is another name and adds
    // nothing. USERPROFILE and APPDATA are absent here, so the two fixed folders are built on an
    // empty prefix; HOME does not step in for them.
    const EnvList env{{"Path", "C:\\A;C:\\B"}, {"HOME", "x"}, {"PATH", "C:\\C"}, {"path", "C:\\D"}, {"PATHS", "C:\\no"}};
    QCOMPARE(windows::searchFolders(env), (QStringList{"C:\\A", "C:\\B", "C:\\C", "C:\\D", "\\.local\\bin", "\\npm"}));
    // Without any Path variable the list still starts with one empty entry.
    const EnvList withHome{{"userprofile", kHome}, {"AppData", kAppData}};
    QCOMPARE(windows::searchFolders(withHome), (QStringList{"", kHome + "\\.local\\bin", kAppData + "\\npm"}));
}

void PlatformTest::windowsFindExecutable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<EnvList>("env");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<std::optional<QString>>("found");
    // Turns the literals into the exact column types, which QTest's streaming and QFETCH need to
    // agree on.
    const auto row = [](const char *title, const char *name, EnvList env, QStringList files, std::optional<QString> found) {
        QTest::newRow(title) << QString(name) << env << files << found;
    };
    row("Path before PATH, in environment order", "git", winEnv({{"Path", "C:\\A"}, {"X", "1"}, {"PATH", "C:\\B"}}),
        {"C:\\A\\git.EXE", "C:\\B\\git.EXE"}, "C:\\A\\git.EXE");
    row("PATH before Path, in environment order", "git", winEnv({{"PATH", "C:\\B"}, {"Path", "C:\\A"}}),
        {"C:\\A\\git.EXE", "C:\\B\\git.EXE"}, "C:\\B\\git.EXE");
    row("both searched", "git", winEnv({{"Path", "C:\\A"}, {"PATH", "C:\\B"}}), {"C:\\B\\git.EXE"}, "C:\\B\\git.EXE");
    row("entry trimmed, blank entry skipped", "git", winEnv({{"Path", "  C:\\Tools  ;   ;C:\\B"}}), {"C:\\Tools\\git.EXE"},
        "C:\\Tools\\git.EXE");
    // PATHEXT decides, not the order of the files given here: .BAT stands before .CMD in winEnv.
    row("first extension that exists", "npx", winEnv({{"Path", "C:\\node"}}), {"C:\\node\\npx.CMD", "C:\\node\\npx.BAT"},
        "C:\\node\\npx.BAT");
    // The first folder is tried with each extension before the second is looked at, so a .CMD in
    // C:\a beats an .EXE in C:\b.
    row("folder order beats extension order", "npx", winEnv({{"Path", "C:\\a;C:\\b"}}), {"C:\\a\\npx.CMD", "C:\\b\\npx.EXE"},
        "C:\\a\\npx.CMD");
    row("the user's program folder", "claude", winEnv({{"Path", "C:\\Windows"}}), {kHome + "\\.local\\bin\\claude.EXE"},
        kHome + "\\.local\\bin\\claude.EXE");
    row("npm's folder", "npx", winEnv({{"Path", "C:\\Windows"}}), {kAppData + "\\npm\\npx.CMD"}, kAppData + "\\npm\\npx.CMD");
    // This environment has no PATHEXT either, so the .CMD is found through the built-in extension
    // list.
    row("npm's folder without APPDATA", "npx", EnvList{{"Path", "C:\\Windows"}}, {"\\npm\\npx.CMD"}, "\\npm\\npx.CMD");
    row("never without an extension", "git", winEnv({{"Path", "C:\\A"}}), {"C:\\A\\git"}, std::nullopt);
    // Both files exist, yet the exact name is passed over: an extension is appended in any case,
    // giving git.exe.EXE.
    row("a given extension gets another", "git.exe", winEnv({{"Path", "C:\\A"}}), {"C:\\A\\git.exe", "C:\\A\\git.exe.EXE"},
        "C:\\A\\git.exe.EXE");
    row("nothing", "git", winEnv({{"Path", "C:\\A"}}), {}, std::nullopt);
}

void PlatformTest::windowsFindExecutable()
{
    QFETCH(QString, name);
    QFETCH(EnvList, env);
    QFETCH(QStringList, files);
    QFETCH(std::optional<QString>, found);
    FakeTree tree;
    // The fake tree compares paths with their letter case, so the files in the rows must spell
    // extensions as PATHEXT does.
    tree.files = QSet<QString>(files.begin(), files.end());
    QCOMPARE(windows::findExecutable(name, env, tree.fs()), found);
}

void PlatformTest::windowsExtensionOrder()
{
    FakeTree tree;
    // Nothing exists in this tree, so the search runs to its end and shows the full order: three
    // folders times two extensions make six tests. The blank entry between the two semicolons is
    // dropped, or a name without extension would be tested as well.
    windows::findExecutable("npx", {{"Path", "C:\\n"}, {"PATHEXT", ".EXE;;.CMD"}}, tree.fs());
    QCOMPARE(tree.tested,
             (QStringList{"C:\\n\\npx.EXE", "C:\\n\\npx.CMD", "\\.local\\bin\\npx.EXE", "\\.local\\bin\\npx.CMD", "\\npm\\npx.EXE",
                          "\\npm\\npx.CMD"}));
    // The list accumulates, so the first search has to be removed before the next is checked.
    tree.tested.clear();
    windows::findExecutable("git", {{"Path", "C:\\g"}}, tree.fs());
    // With no PATHEXT the default order is .COM, .EXE, .BAT, .CMD. Four tests cover the first
    // folder.
    QCOMPARE(tree.tested.mid(0, 4), (QStringList{"C:\\g\\git.COM", "C:\\g\\git.EXE", "C:\\g\\git.BAT", "C:\\g\\git.CMD"}));
    // The variable's name is matched in any case, but the extensions keep their own spelling.
    QCOMPARE(windows::extensions({{"pathext", ".exe;.Cmd"}}), (QStringList{".exe", ".Cmd"}));
}

void PlatformTest::windowsFileErrorsReachTheCaller()
{
    FakeTree tree;
    // .COM is first in PATHEXT, so the very first test throws. The error has to come out of
    // findExecutable rather than count as "not found".
    tree.unreadable = {"C:\\A\\git.COM"};
    bool thrown = false;
    try {
        windows::findExecutable("git", winEnv({{"Path", "C:\\A"}}), tree.fs());
    } catch (const std::runtime_error &) {
        thrown = true;
    }
    QVERIFY(thrown);
}

void PlatformTest::windowsFindClaude()
{
    FakeTree tree;
    const QString vscode = kHome + "\\.vscode\\extensions";
    const QString cursor = kHome + "\\.cursor\\extensions";
    const QString desktop = kAppData + "\\Claude\\claude-code";
    // Each listed folder has its binary in the tree, so only the folder names can decide. The
    // python folder lacks the wanted prefix, and the nightly one has no version to compare.
    tree.folders[vscode] = {ext(".vscode", "anthropic.claude-code-1.0.9-win32-x64"),
                            ext(".vscode", "anthropic.claude-code-1.0.61-win32-x64"), ext(".vscode", "ms-python.python-2024.1.0"),
                            ext(".vscode", "anthropic.claude-code-nightly")};
    tree.folders[cursor] = {ext(".cursor", "anthropic.claude-code-1.0.61")};
    tree.folders[desktop] = {desktop + "\\latest", desktop + "\\v9.9.9"};
    tree.files = {extBinary(".vscode", "anthropic.claude-code-1.0.9-win32-x64"),
                  extBinary(".vscode", "anthropic.claude-code-1.0.61-win32-x64"),
                  extBinary(".vscode", "ms-python.python-2024.1.0"),
                  extBinary(".vscode", "anthropic.claude-code-nightly"),
                  extBinary(".cursor", "anthropic.claude-code-1.0.61"),
                  desktop + "\\latest\\claude.exe",
                  desktop + "\\v9.9.9\\claude.exe"};
    // Numeric, not text, order; equal versions keep the order they were found in; the
    // desktop folders that do not start with a version are ignored.
    QCOMPARE(windows::findClaude(winEnv(), tree.fs()), extBinary(".vscode", "anthropic.claude-code-1.0.61-win32-x64"));
    // Two of the five folders, .vscode-insiders and .windsurf, are not in the tree and throw when
    // listed. The scan goes on past them, in this fixed order.
    QCOMPARE(tree.listed,
             (QStringList{vscode, kHome + "\\.vscode-insiders\\extensions", cursor, kHome + "\\.windsurf\\extensions", desktop}));

    // The desktop app's copy named 2.1.3-beta counts as 2.1.3.
    tree.folders[desktop].append(desktop + "\\2.1.3-beta");
    tree.files.insert(desktop + "\\2.1.3-beta\\claude.exe");
    // 2.1.3 beats 1.0.61 although its folder is scanned last: the best version over the whole scan
    // is taken, not the first hit.
    QCOMPARE(windows::findClaude(winEnv(), tree.fs()), desktop + "\\2.1.3-beta\\claude.exe");

    // A copy without a version is chosen only when nothing else is there.
    FakeTree lone;
    // At first 0.0.1 has a folder but no binary. A folder name alone does not make a candidate, so
    // the nightly copy is chosen.
    lone.folders[vscode] = {ext(".vscode", "anthropic.claude-code-nightly"), ext(".vscode", "anthropic.claude-code-0.0.1")};
    lone.files = {extBinary(".vscode", "anthropic.claude-code-nightly")};
    QCOMPARE(windows::findClaude(winEnv(), lone.fs()), extBinary(".vscode", "anthropic.claude-code-nightly"));
    // Once its binary exists, even the lowest version beats a copy without one, although the
    // nightly folder is listed first.
    lone.files.insert(extBinary(".vscode", "anthropic.claude-code-0.0.1"));
    QCOMPARE(windows::findClaude(winEnv(), lone.fs()), extBinary(".vscode", "anthropic.claude-code-0.0.1"));
}

void PlatformTest::windowsClaudeOnPathWins()
{
    // The path search comes first and ends the lookup on a hit; the higher version among the
    // extensions is not even considered.
    FakeTree tree;
    tree.files = {"C:\\bin\\claude.EXE", extBinary(".vscode", "anthropic.claude-code-9.9.9")};
    tree.folders[kHome + "\\.vscode\\extensions"] = {ext(".vscode", "anthropic.claude-code-9.9.9")};
    QCOMPARE(windows::findClaude(winEnv({{"Path", "C:\\bin"}}), tree.fs()), "C:\\bin\\claude.EXE");
    QCOMPARE(tree.listed, QStringList()); // no editor folder looked at
}

void PlatformTest::windowsClaudeFolderFailures()
{
    FakeTree tree;
    const QString vscode = kHome + "\\.vscode\\extensions";
    const QString cursor = kHome + "\\.cursor\\extensions";
    // In contrast to findExecutable, a failure in the extension scan stays inside it: the broken
    // .vscode folder does not keep .cursor from being scanned.
    tree.broken = {vscode};
    tree.folders[cursor] = {ext(".cursor", "anthropic.claude-code-1.0.1"), ext(".cursor", "anthropic.claude-code-3.0.0"),
                            ext(".cursor", "anthropic.claude-code-2.0.0")};
    tree.files = {extBinary(".cursor", "anthropic.claude-code-1.0.1"), extBinary(".cursor", "anthropic.claude-code-3.0.0"),
                  extBinary(".cursor", "anthropic.claude-code-2.0.0")};
    // The scan of .cursor fails at its second entry: the first stays, the rest is skipped.
    tree.unreadable = {extBinary(".cursor", "anthropic.claude-code-3.0.0")};
    // 1.0.1 was taken before the failure at 3.0.0. 2.0.0 is higher and has a binary, but comes
    // after the failure and is not reached.
    QCOMPARE(windows::findClaude(winEnv(), tree.fs()), extBinary(".cursor", "anthropic.claude-code-1.0.1"));
}

void PlatformTest::windowsClaudeFallbacks()
{
    FakeTree tree;
    // No USERPROFILE: HOME; no APPDATA: home + \AppData\Roaming.
    const QString desktop = "D:\\home\\AppData\\Roaming\\Claude\\claude-code";
    tree.folders[desktop] = {desktop + "\\1.2.3"};
    tree.files = {desktop + "\\1.2.3\\claude.exe"};
    QCOMPARE(windows::findClaude({{"HOME", "D:\\home"}}, tree.fs()), desktop + "\\1.2.3\\claude.exe");
    QVERIFY(tree.listed.contains("D:\\home\\.vscode\\extensions"));
    // With neither variables nor folders the scan meets nothing but failures and ends in "none",
    // not in an exception.
    QCOMPARE(windows::findClaude({}, FakeTree().fs()), std::nullopt);
}

// Only a final .exe, in any letter case, starts without a shell. "x.exe.cmd" is judged by its last
// suffix, and a bare name counts as needing the shell.
void PlatformTest::windowsNeedsShell_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("shell");
    QTest::newRow("exe") << "C:\\bin\\claude.exe" << false;
    QTest::newRow("EXE") << "C:\\bin\\claude.EXE" << false;
    QTest::newRow("mixed case") << "git.Exe" << false;
    QTest::newRow("cmd") << "C:\\npm\\claude.cmd" << true;
    QTest::newRow("bat") << "C:\\x\\run.BAT" << true;
    QTest::newRow("exe then cmd") << "x.exe.cmd" << true;
    QTest::newRow("bare name") << "claude" << true;
}

void PlatformTest::windowsNeedsShell()
{
    QFETCH(QString, path);
    QFETCH(bool, shell);
    QCOMPARE(windows::needsShell(path), shell);
    QVERIFY(!platform::needsShell(path)); // programs start directly here
}

// Two layers of quoting are expected. First the argument is wrapped in double quotes, with a
// backslash before an inner quote, for the program that splits its command line. Then characters
// special to cmd.exe, including those quotes and the blank, get a caret. So say "hi" becomes "say
// \"hi\"" and then ^"say^ \^"hi\^"^".
void PlatformTest::quoteForCmd_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QString>("quoted");
    // Without the pair of quotes an empty argument would vanish from the command line and the ones
    // after it would move up.
    QTest::newRow("empty stays an argument") << "" << false << R"(^"^")";
    QTest::newRow("plain") << "abc" << false << R"(^"abc^")";
    QTest::newRow("blank") << "a b" << false << R"(^"a^ b^")";
    QTest::newRow("percent") << "%PATH%" << false << R"(^"^%PATH^%^")";
    QTest::newRow("delayed expansion") << "!x!" << false << R"(^"^!x^!^")";
    QTest::newRow("operators") << "a&b|c<d>e^f" << false << R"(^"a^&b^|c^<d^>e^^f^")";
    QTest::newRow("separators") << "(x),y;z" << false << R"(^"^(x^)^,y^;z^")";
    QTest::newRow("quotes") << R"(say "hi")" << false << R"(^"say^ \^"hi\^"^")";
    // A backslash directly before a quote is doubled and the quote gets one of its own, three in
    // all; otherwise the quote would end the argument.
    QTest::newRow("backslash before quote") << R"(a\"b)" << false << R"(^"a\\\^"b^")";
    // The last backslash would escape the closing quote, so it is doubled. The one inside the path
    // stays single, as it has no quote after it.
    QTest::newRow("trailing backslashes") << R"(C:\dir\)" << false << R"(^"C:\dir\\^")";
    QTest::newRow("inner backslashes kept") << R"(C:\a\b)" << false << R"(^"C:\a\b^")";
    // The caret step runs twice, because the text is read by cmd.exe twice. ^& becomes ^^^&: the
    // first reading leaves ^&, the second a plain &.
    QTest::newRow("for a batch file") << "a&b" << true << R"(^^^"a^^^&b^^^")";
    QTest::newRow("empty for a batch file") << "" << true << R"(^^^"^^^")";
}

void PlatformTest::quoteForCmd()
{
    QFETCH(QString, argument);
    QFETCH(bool, batch);
    QFETCH(QString, quoted);
    QCOMPARE(windows::quoteForCmd(argument, batch), quoted);
}

void PlatformTest::cmdArguments()
{
    // /d skips the AutoRun commands, /s makes cmd.exe strip just the outermost pair of quotes, and
    // /c runs the rest and exits. The program path is not quoted, so its blank carries a caret.
    // This .cmd lies outside node_modules\.bin and its arguments are escaped once.
    QCOMPARE(windows::cmdArguments("C:\\Program Files\\nodejs\\npx.cmd", {"-y", "pkg@1", ""}),
             R"(/d /s /c "C:\Program^ Files\nodejs\npx.cmd ^"-y^" ^"pkg@1^" ^"^"")");
    // npm's shims hand their arguments on to another command line: escaped twice.
    QCOMPARE(windows::cmdArguments("C:\\p\\node_modules\\.bin\\claude.cmd", {"a&b"}),
             R"(/d /s /c "C:\p\node_modules\.bin\claude.cmd ^^^"a^^^&b^^^"")");
}

void PlatformTest::posixSearch()
{
    FakeTree tree;
    // The double colon holds an empty entry, which a POSIX shell would read as the working folder.
    const EnvList env{{"HOME", "/home/ada"}, {"PATH", "/usr/local/bin::/usr/bin"}};
    tree.files = {"/usr/bin/git", "/home/ada/.local/bin/claude", "/opt/npm/bin/npx", "/home/ada/.npm-global/bin/npx"};
    QCOMPARE(posix::findExecutable("git", env, tree.fs(), noFile), "/usr/bin/git");
    // The empty entry (the working folder) is not searched.
    QCOMPARE(tree.tested, (QStringList{"/usr/local/bin/git", "/usr/bin/git"}));
    QCOMPARE(posix::findExecutable("claude", env, tree.fs(), noFile), "/home/ada/.local/bin/claude");
    // Two npx files exist in the tree, but neither folder is searched until an npm prefix names
    // it.
    QCOMPARE(posix::findExecutable("npx", env, tree.fs(), noFile), std::nullopt);
    EnvList withPrefix = env;
    // npm_config_prefix names the prefix; the folder searched is its bin below, here /opt/npm/bin.
    withPrefix.append(std::pair<QString, QString>("npm_config_prefix", "/opt/npm"));
    QCOMPARE(posix::findExecutable("npx", withPrefix, tree.fs(), noFile), "/opt/npm/bin/npx");
    // Answers for the .npmrc in the home folder alone. The prefix line has blanks around its
    // equals sign and a tilde, so the parser has to trim it and expand ~ to HOME.
    const auto npmrc = [](const QString &path) {
        return path == "/home/ada/.npmrc" ? QStringLiteral("registry=https://r.test/\nprefix = ~/.npm-global\n") : QString();
    };
    // The npm folder comes last, after PATH and ~/.local/bin.
    QCOMPARE(posix::searchFolders(env, npmrc),
             (QStringList{"/usr/local/bin", "/usr/bin", "/home/ada/.local/bin", "/home/ada/.npm-global/bin"}));
    QCOMPARE(posix::findExecutable("npx", env, tree.fs(), npmrc), "/home/ada/.npm-global/bin/npx");
}

void PlatformTest::posixFindClaude()
{
    FakeTree tree;
    const EnvList env{{"HOME", "/home/ada"}, {"PATH", "/usr/bin"}};
    const QString ext = "/home/ada/.vscode/extensions";
    // The same numeric comparison as on Windows: 61 is more than 9, whatever order the folders are
    // listed in.
    tree.folders[ext] = {ext + "/anthropic.claude-code-1.0.9-linux-x64", ext + "/anthropic.claude-code-1.0.61-linux-x64"};
    tree.files = {ext + "/anthropic.claude-code-1.0.9-linux-x64/resources/native-binary/claude",
                  ext + "/anthropic.claude-code-1.0.61-linux-x64/resources/native-binary/claude"};
    QCOMPARE(posix::findClaude(env, tree.fs(), noFile), ext + "/anthropic.claude-code-1.0.61-linux-x64/resources/native-binary/claude");
    // A copy on PATH wins as soon as it exists, whatever version the extensions have.
    tree.files.insert("/usr/bin/claude");
    QCOMPARE(posix::findClaude(env, tree.fs(), noFile), "/usr/bin/claude");
    QCOMPARE(posix::findClaude({{"PATH", "/usr/bin"}}, FakeTree().fs(), noFile), std::nullopt);
}

void PlatformTest::runningProgram()
{
    QTemporaryDir dir;
    const auto make = [&dir](const QString &name, bool executable) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner : QFile::ReadOwner | QFile::WriteOwner);
    };
    make("qmtool", true);
    make("qmplain", false);
    const QByteArray oldPath = qgetenv("PATH");
    // Put in front of the old PATH, not in its place, so that sh can still be found below.
    qputenv("PATH", dir.path().toLocal8Bit() + ":" + oldPath);
    QCOMPARE(platform::findExecutable("qmtool"), dir.filePath("qmtool"));
    QCOMPARE(platform::findExecutable("qmplain"), std::nullopt); // no executable bit
    QVERIFY(platform::findExecutable("sh").has_value());

    // A program started from the desktop lacks the shell's PATH: ~/.local/bin still counts.
    const QString home = qEnvironmentVariable("HOME");
    QVERIFY(QDir().mkpath(home + "/.local/bin"));
    QFile claude(home + "/.local/bin/claude");
    QVERIFY(claude.open(QIODevice::WriteOnly));
    claude.close();
    claude.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // With a PATH that leads nowhere, only the extra ~/.local/bin folder can produce the hit.
    qputenv("PATH", "/nonexistent");
    QCOMPARE(platform::findClaude(), home + "/.local/bin/claude");
    // The environment belongs to the whole process, so later tests would otherwise run with the
    // useless PATH.
    qputenv("PATH", oldPath);
    claude.remove();
}

void PlatformTest::processEnvironmentOrder()
{
    // B is set before A on purpose: a sorted copy of the environment, such as a map would give,
    // puts A first and fails the check below.
    qputenv("QM_TEST_ORDER_B", "b");
    qputenv("QM_TEST_ORDER_A", "a=1");
    const EnvList env = processEnvironment();
    qsizetype a = -1, b = -1;
    for (qsizetype i = 0; i < env.size(); ++i) {
        if (env[i].first == "QM_TEST_ORDER_A")
            a = i;
        if (env[i].first == "QM_TEST_ORDER_B")
            b = i;
    }
    QVERIFY(a >= 0 && b >= 0);
    QVERIFY2(b < a, "the environment came back sorted, not in its own order");
    // The value contains an equals sign itself, so an entry has to be split at its first one.
    QCOMPARE(env[a].second, "a=1");
    QProcessEnvironment copy = cliEnvironment();
    QCOMPARE(copy.value("QM_TEST_ORDER_B"), "b");
    // The returned environment is a copy: a change made for a child process must not reach this
    // one.
    copy.insert("QM_TEST_ORDER_B", "changed");
    QCOMPARE(qgetenv("QM_TEST_ORDER_B"), QByteArray("b"));
}

QM_TEST_GUILESS_MAIN(PlatformTest)
#include "platform_test.moc"
