// The git tooling against real repositories made in a temporary folder.
#include "test_main.h"
#include "core/prefs.h"
#include "desktop/project_fix.h"
#include "git_run.h"
#include "task_wait.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace qm;

namespace {

// Sets an environment variable for one scope and puts the old value back.
class EnvGuard {
public:
    // The old value is read in the initialisers, before the body overwrites it. A variable that
    // was not set and one set to empty both read as an empty array, so had_ tells them apart.
    EnvGuard(const char *name, const QByteArray &value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    // A variable that did not exist before is removed again, as leaving it set to an empty value
    // could mean something else to a child process.
    ~EnvGuard()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name has to outlive the guard; a string literal does.
    const char *name_;
    bool had_;
    QByteArray old_;
};

} // namespace

// The git tests each make repositories of their own, so they do not lean on one another's files.
// What they share is the environment and the preferences set up in initTestCase, and the temporary
// folder, which is removed along with the object.
class ProjectFixTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    // Numbers the repositories: the first is repo1, the next repo2. It still holds the latest
    // number after repo() returns, and commitAndPushWithoutUpstream uses that to name the matching
    // remote.
    int n_ = 0;

    // A repository with one commit on "main".
    QString repo()
    {
        const QString dir = tmp_.filePath(QStringLiteral("repo%1").arg(++n_));
        QDir().mkpath(dir);
        qmtest::git(dir, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
        qmtest::writeFile(dir + QStringLiteral("/README.md"), "hello\nworld\n");
        // The ignore rule lets the tests drop in .log files that must neither show up in a diff
        // nor be deleted by a discard.
        qmtest::writeFile(dir + QStringLiteral("/.gitignore"), "*.log\n");
        qmtest::git(dir, {QStringLiteral("add"), QStringLiteral("-A")});
        qmtest::git(dir, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("first")});
        return dir;
    }

private Q_SLOTS:
    // Runs before the other slots. The variables are inherited by child processes, so they govern
    // both the git calls made by the test helper and those made by ProjectFix.
    void initTestCase()
    {
        QVERIFY(tmp_.isValid());
        // Git in the test's private HOME: an identity of its own, no system settings.
        const QString config = tmp_.filePath(QStringLiteral("gitconfig"));
        // Commits need a name and an address, and signing is turned off so that no commit waits
        // for a key.
        qmtest::writeFile(config,
                          "[user]\n\tname = Test User\n\temail = test@example.com\n"
                          "[init]\n\tdefaultBranch = main\n[commit]\n\tgpgsign = false\n");
        qputenv("GIT_CONFIG_GLOBAL", config.toLocal8Bit());
        qputenv("GIT_CONFIG_NOSYSTEM", "1");
        // The temporary folder may lie inside a checkout (the build tree): git must not find it.
        qputenv("GIT_CEILING_DIRECTORIES", tmp_.path().toLocal8Bit());
        // The preferences live in a file in the temporary folder, so linkedFolder does not write
        // to the user's own settings.
        Prefs::initWith(std::make_unique<QSettings>(tmp_.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat));
    }

    void linkedFolder()
    {
        QCOMPARE(ProjectFix::dirFor(QStringLiteral("s1")), std::nullopt);
        // Written straight to the preference, past setDir, to get an empty value under the key
        // that dirFor reads.
        qmtest::wait(Prefs::set(QStringLiteral("qm.desktop.siteDir.s1"), QString()));
        QCOMPARE(ProjectFix::dirFor(QStringLiteral("s1")), std::nullopt); // empty counts as no link
        qmtest::wait(ProjectFix::setDir(QStringLiteral("s1"), QStringLiteral("/src/site one")));
        QCOMPARE(ProjectFix::dirFor(QStringLiteral("s1")), std::optional<QString>(QStringLiteral("/src/site one")));
        QCOMPARE(Prefs::get(QStringLiteral("qm.desktop.siteDir.s1")), std::optional<QString>(QStringLiteral("/src/site one")));
        qmtest::wait(ProjectFix::setDir(QStringLiteral("s1"), std::nullopt));
        QCOMPARE(ProjectFix::dirFor(QStringLiteral("s1")), std::nullopt);
        // Clearing the link removes the key itself; an empty value left behind would make this
        // comparison fail.
        QCOMPARE(Prefs::get(QStringLiteral("qm.desktop.siteDir.s1")), std::nullopt);
    }

    void inspectFailures()
    {
        const GitState missing = qmtest::wait(ProjectFix::inspect(tmp_.filePath(QStringLiteral("nowhere"))));
        QCOMPARE(missing.error, std::optional<QString>(QStringLiteral("missing")));
        // With an error set, the remaining fields keep their empty defaults, so a caller has to
        // look at error before it trusts a "not dirty".
        QVERIFY(missing.branch.isEmpty() && !missing.dirty && !missing.hasRemote && !missing.detail);

        const QString plain = tmp_.filePath(QStringLiteral("plain"));
        QDir().mkpath(plain);
        qmtest::writeFile(plain + QStringLiteral("/index.html"), "<p>x</p>\n");
        const GitState notRepo = qmtest::wait(ProjectFix::inspect(plain));
        QCOMPARE(notRepo.error, std::optional<QString>(QStringLiteral("notRepo")));
        QVERIFY(notRepo.branch.isEmpty() && !notRepo.dirty);
    }

    void withoutGit()
    {
        // The repository is made first, while git can still be found; the guard below hides it
        // from then on.
        const QString dir = repo();
        const QString empty = tmp_.filePath(QStringLiteral("empty-bin"));
        QDir().mkpath(empty);
        // An existing but empty folder as the whole search path. The guard puts the old one back
        // even when a failed check returns early, otherwise the later slots would have no git.
        EnvGuard path("PATH", empty.toLocal8Bit());
        const GitState s = qmtest::wait(ProjectFix::inspect(dir));
        QCOMPARE(s.error, std::optional<QString>(QStringLiteral("noGit")));
        QVERIFY(s.branch.isEmpty());
        // The other commands fall back to the bare name, which cannot start either.
        auto failure = qmtest::failureOf(ProjectFix::diff(dir));
        QVERIFY(failure);
        // An exception pointer does not tell its type, so it is thrown again and caught by type.
        try {
            std::rethrow_exception(failure);
        } catch (const GitRunError &) {
        } catch (...) {
            QFAIL("expected GitRunError");
        }
    }

    void inspectTrees()
    {
        const QString dir = repo();
        GitState clean = qmtest::wait(ProjectFix::inspect(dir));
        QCOMPARE(clean.error, std::nullopt);
        QCOMPARE(clean.branch, QStringLiteral("main"));
        QVERIFY(!clean.dirty);
        QVERIFY(!clean.hasRemote);

        // Below the top of the tree it is still a working tree.
        QDir().mkpath(dir + QStringLiteral("/src/deep"));
        qmtest::writeFile(dir + QStringLiteral("/src/deep/a.txt"), "a\n");
        const GitState sub = qmtest::wait(ProjectFix::inspect(dir + QStringLiteral("/src/deep")));
        QCOMPARE(sub.error, std::nullopt);
        QVERIFY(sub.dirty); // the untracked file

        // The path leads nowhere, and hasRemote is true all the same: a configured remote is
        // enough, it need not be reachable.
        qmtest::git(dir, {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), QStringLiteral("/nonexistent.git")});
        QVERIFY(qmtest::wait(ProjectFix::inspect(dir)).hasRemote);

        qmtest::git(dir, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--detach")});
        const GitState detached = qmtest::wait(ProjectFix::inspect(dir));
        QCOMPARE(detached.error, std::nullopt);
        // A detached checkout is not an error. It has no branch name, and "HEAD" is what git
        // itself prints in place of one.
        QCOMPARE(detached.branch, QStringLiteral("HEAD"));
    }

    void untrackedOnly()
    {
        const QString dir = repo();
        // Letters outside ASCII in the name, because git by default prints such paths in quotes
        // with escaped bytes.
        qmtest::writeFile(dir + QStringLiteral("/notes/yeni-dosya-ğüş.txt"), "bir\niki\nüç\n");
        qmtest::writeFile(dir + QStringLiteral("/debug.log"), "ignored\n");
        const GitState s = qmtest::wait(ProjectFix::inspect(dir));
        QVERIFY(s.dirty);

        const QList<FileDiff> files = qmtest::wait(ProjectFix::diff(dir));
        // Only the text file is listed, as debug.log matches the ignore rule of the repository.
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0].path, QStringLiteral("notes/yeni-dosya-ğüş.txt")); // printed as is, not quoted
        QCOMPARE(files[0].added(), 3);
        QCOMPARE(files[0].removed(), 0);
        // The kept lines start at the hunk header; the index and file header lines above it are
        // not among them. One header and three added lines make four in all.
        QVERIFY(files[0].lines.first().startsWith(QLatin1String("@@")));
        QCOMPARE(files[0].lines.mid(1), (QStringList{QStringLiteral("+bir"), QStringLiteral("+iki"), QStringLiteral("+üç")}));
        // Nothing was staged: only the intent to add.
        QCOMPARE(qmtest::git(dir, {QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--name-only")}).out, QString());
    }

    void commitAndPushWithoutUpstream()
    {
        const QString dir = repo();
        // repo() has just raised n_, so the bare repository gets the same number as the working
        // one, such as repo5 and remote5.git.
        const QString bare = tmp_.filePath(QStringLiteral("remote%1.git").arg(n_));
        QVERIFY(qmtest::git(tmp_.path(), {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), bare}).code == 0);
        qmtest::git(dir, {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), bare});
        // The slash in the branch name checks that the whole name is pushed, not just its last
        // part.
        qmtest::git(dir, {QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("fix/meta-title")});
        qmtest::writeFile(dir + QStringLiteral("/README.md"), "hello\nthere\n");

        // Quotes, ampersand, percent, angle brackets and caret mean something to one shell or
        // another. The log must give the message back unchanged, so it has to reach git as a
        // single argument.
        const QString message = QStringLiteral("Fix \"title\" & 100% of <meta> ^tags");
        const auto result = qmtest::wait(ProjectFix::commitAndPush(dir, message, true));
        // No value means success. On failure the text starts with the step that failed, "commit: "
        // or "push: ", as the next two tests show.
        QCOMPARE(result, std::nullopt);
        QCOMPARE(qmtest::git(dir, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%B")}).out, message);
        // The same commit hash on both sides shows that the push reached the remote, not merely
        // that no error was reported.
        QCOMPARE(qmtest::git(bare, {QStringLiteral("rev-parse"), QStringLiteral("fix/meta-title")}).out,
                 qmtest::git(dir, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).out);
        // The first push also has to record the upstream; without one, git cannot resolve @{u} and
        // this comparison fails.
        QCOMPARE(qmtest::git(dir, {QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"), QStringLiteral("@{u}")}).out,
                 QStringLiteral("origin/fix/meta-title"));

        // With the upstream in place the plain push does it.
        qmtest::writeFile(dir + QStringLiteral("/page.html"), "<h1>x</h1>\n");
        QCOMPARE(qmtest::wait(ProjectFix::commitAndPush(dir, QStringLiteral("second"), true)), std::nullopt);
        QCOMPARE(qmtest::git(bare,
                             {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s"), QStringLiteral("fix/meta-title")})
                     .out,
                 QStringLiteral("second"));
    }

    void commitFailures()
    {
        const QString dir = repo();
        const auto nothing = qmtest::wait(ProjectFix::commitAndPush(dir, QStringLiteral("empty"), false));
        QVERIFY(nothing);
        // Git writes "nothing to commit" to standard output, while the hook below writes to
        // standard error. The message has to carry the reason from either.
        QVERIFY2(nothing->startsWith(QLatin1String("commit: ")) && nothing->contains(QLatin1String("nothing to commit")),
                 qPrintable(*nothing));

        qmtest::writeFile(dir + QStringLiteral("/.git/hooks/pre-commit"), "#!/bin/sh\necho 'lint failed: missing alt' >&2\nexit 1\n");
        // Git skips a hook that is not executable, and the commit would then go through.
        QFile::setPermissions(dir + QStringLiteral("/.git/hooks/pre-commit"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qmtest::writeFile(dir + QStringLiteral("/README.md"), "changed\n");
        const auto hook = qmtest::wait(ProjectFix::commitAndPush(dir, QStringLiteral("blocked"), true));
        // A push was asked for and there is no origin, yet the error is the commit's: a failed
        // commit ends the work before the push.
        QCOMPARE(hook, std::optional<QString>(QStringLiteral("commit: lint failed: missing alt")));
        // The newest commit is still the one made by repo(), so the blocked one left nothing in
        // the history.
        QCOMPARE(qmtest::git(dir, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")}).out,
                 QStringLiteral("first"));
    }

    void pushWithoutOrigin()
    {
        const QString dir = repo();
        qmtest::writeFile(dir + QStringLiteral("/README.md"), "local only\n");
        const auto result = qmtest::wait(ProjectFix::commitAndPush(dir, QStringLiteral("local"), true));
        QVERIFY(result);
        // The prefix says how far it got: the commit was made and only the push failed, so trying
        // again must not expect changes left to commit.
        QVERIFY2(result->startsWith(QLatin1String("push: ")) && result->contains(QLatin1String("origin")), qPrintable(*result));
        // The commit itself stays.
        QCOMPARE(qmtest::git(dir, {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")}).out,
                 QStringLiteral("local"));
    }

    void discardAfterDiff()
    {
        const QString dir = repo();
        qmtest::writeFile(dir + QStringLiteral("/README.md"), "rewritten\n");
        qmtest::writeFile(dir + QStringLiteral("/new.txt"), "new\n");
        qmtest::writeFile(dir + QStringLiteral("/assets/img/logo.svg"), "<svg/>\n");
        qmtest::writeFile(dir + QStringLiteral("/build.log"), "kept\n");
        // README.md, new.txt and logo.svg; build.log is ignored. The diff comes first on purpose,
        // since it leaves intent-to-add entries for the two new files in the index, and discard
        // has to clear those as well.
        QCOMPARE(qmtest::wait(ProjectFix::diff(dir)).size(), 3);

        qmtest::wait(ProjectFix::discard(dir));
        // Porcelain status prints one line for each changed or untracked path and does not mention
        // ignored ones, so empty output means a tree back at its commit.
        QCOMPARE(qmtest::git(dir, {QStringLiteral("status"), QStringLiteral("--porcelain")}).out, QString());
        QCOMPARE(qmtest::git(dir, {QStringLiteral("ls-files")}).out, QStringLiteral(".gitignore\nREADME.md")); // no intent-to-add left
        QVERIFY(!QFile::exists(dir + QStringLiteral("/new.txt")));
        // The folders that held only the new file go with it.
        QVERIFY(!QFile::exists(dir + QStringLiteral("/assets")));
        QVERIFY(QFile::exists(dir + QStringLiteral("/build.log"))); // ignored files stay
        QFile readme(dir + QStringLiteral("/README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        QCOMPARE(readme.readAll(), QByteArray("hello\nworld\n"));
        QVERIFY(!qmtest::wait(ProjectFix::inspect(dir)).dirty);
    }

    // Real `git diff` output: a change, a new file, a binary file and a rename.
    void parseRealDiff()
    {
        const QString dir = repo();
        // The line "--flag" is chosen with care: once removed, the diff prints it as "---flag",
        // which begins like a file header. "++counter" below does the same for an added line.
        qmtest::writeFile(dir + QStringLiteral("/styles.css"), "a{}\n--flag\nb{}\n");
        qmtest::writeFile(dir + QStringLiteral("/old/name.txt"), "one\ntwo\nthree\nfour\nfive\n");
        // The length is given because the data starts with a zero byte, where a plain string would
        // end. That byte is also what makes git treat the file as binary.
        qmtest::writeFile(dir + QStringLiteral("/logo.bin"), QByteArray("\x00\x01\x02\x03", 4));
        qmtest::git(dir, {QStringLiteral("add"), QStringLiteral("-A")});
        qmtest::git(dir, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("assets")});

        // The last line has no line break, which makes git add its "No newline at end of file"
        // notice to the diff.
        qmtest::writeFile(dir + QStringLiteral("/styles.css"), "a{}\n++counter\nb{}\nc{}");
        qmtest::writeFile(dir + QStringLiteral("/logo.bin"), QByteArray("\x00\x09\x08\x07\x06", 5));
        qmtest::writeFile(dir + QStringLiteral("/fresh.txt"), "fresh\n");
        // git mv does not create the target folder.
        QDir().mkpath(dir + QStringLiteral("/new"));
        QCOMPARE(qmtest::git(dir, {QStringLiteral("mv"), QStringLiteral("old/name.txt"), QStringLiteral("new/name.txt")}).code, 0);
        // One line more than before: 24 of the 28 bytes are the old ones, well over the half git
        // asks for by default, so -M still reports a rename.
        qmtest::writeFile(dir + QStringLiteral("/new/name.txt"), "one\ntwo\nthree\nfour\nfive\nsix\n");
        qmtest::git(dir, {QStringLiteral("add"), QStringLiteral("-A")});
        const qmtest::GitRun out =
            qmtest::git(dir, {QStringLiteral("diff"), QStringLiteral("--no-color"), QStringLiteral("-M"), QStringLiteral("HEAD")});
        QCOMPARE(out.code, 0);

        // The helper hands back output without its final line break, as the ls-files comparison in
        // discardAfterDiff shows, so one is added again before parsing.
        const QList<FileDiff> files = project_fix::parseDiff((out.out + QLatin1Char('\n')).toUtf8());
        QStringList paths;
        for (const FileDiff &f : files)
            paths << f.path;
        // The parser keeps git's order, which is by path; the indexes used below rely on it.
        QCOMPARE(paths,
                 (QStringList{QStringLiteral("fresh.txt"), QStringLiteral("logo.bin"), QStringLiteral("new/name.txt"),
                              QStringLiteral("styles.css")}));

        // Git leaves out a count of one, so the header reads +1 and not +1,1.
        QCOMPARE(files[0].lines, (QStringList{QStringLiteral("@@ -0,0 +1 @@"), QStringLiteral("+fresh")}));
        // Two non-text files: the notice stays and counts as neither.
        QCOMPARE(files[1].lines, (QStringList{QStringLiteral("Binary files a/logo.bin and b/logo.bin differ")}));
        QCOMPARE(files[1].added() + files[1].removed(), 0);
        // The rename keeps the new path; its similarity and rename lines are dropped.
        QCOMPARE(files[2].added(), 1);
        QCOMPARE(files[2].removed(), 0);
        for (const QString &line : files[2].lines)
            QVERIFY2(!line.startsWith(QLatin1String("rename ")) && !line.startsWith(QLatin1String("similarity")), qPrintable(line));
        // "+++counter" and "---flag" look like file headers and are dropped; so is the
        // no-newline notice.
        const QStringList css = files[3].lines;
        QVERIFY(!css.contains(QStringLiteral("+++counter")));
        QVERIFY(!css.contains(QStringLiteral("---flag")));
        QVERIFY(css.contains(QStringLiteral("+c{}")));
        // Git shows two added lines and one removed, but those dropped as header look-alikes are
        // not counted either, which leaves "+c{}" alone.
        QCOMPARE(files[3].added(), 1);
        QCOMPARE(files[3].removed(), 0);
        for (const QString &line : css)
            QVERIFY(!line.startsWith(QLatin1String("\\ ")));
    }

    // A diff read for display keeps the first lines of each file and counts the rest: the
    // counts and the number of lines are those of the whole diff.
    void diffKeepsFirstLines_data()
    {
        // The values cover no lines at all, a cut inside the first hunk, a cut further down and a
        // limit that is never reached.
        QTest::addColumn<int>("keep");
        QTest::newRow("none kept") << 0;
        QTest::newRow("a few") << 5;
        QTest::newRow("past the first hunk") << 70;
        QTest::newRow("more than any file has") << 100000;
    }
    void diffKeepsFirstLines()
    {
        QFETCH(int, keep);
        const QString dir = repo();
        // The text holds letters of two bytes, so a count of characters and a count of bytes would
        // not agree.
        QByteArray before, after;
        for (int i = 0; i < 300; ++i) {
            before += "satır " + QByteArray::number(i) + "\n";
            // Every seventh line changed, every eleventh gone, a new one after every thirteenth.
            if (i % 11 == 5)
                continue;
            after += (i % 7 == 3 ? "değişti " : "satır ") + QByteArray::number(i) + "\n";
            if (i % 13 == 0)
                after += "yeni " + QByteArray::number(i) + "\n";
        }
        qmtest::writeFile(dir + QStringLiteral("/page.txt"), before);
        qmtest::git(dir, {QStringLiteral("add"), QStringLiteral("-A")});
        qmtest::git(dir, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("page")});
        qmtest::writeFile(dir + QStringLiteral("/page.txt"), after);
        // An untracked file next to the changed one. The first 400 bytes are exactly 41 lines: ten
        // of 9 bytes and 31 of 10.
        qmtest::writeFile(dir + QStringLiteral("/new.txt"), before.left(400));

        // Both calls read the same tree. The first has already put new.txt into the index as
        // intent to add, and the second must still report it the same way.
        const QList<FileDiff> whole = qmtest::wait(ProjectFix::diff(dir));
        const QList<FileDiff> kept = qmtest::wait(ProjectFix::diff(dir, keep));
        QCOMPARE(kept.size(), 2);
        QCOMPARE(whole.size(), 2);
        for (int f = 0; f < 2; ++f) {
            QCOMPARE(kept[f].path, whole[f].path);
            // mid stops at the end of the list, so a limit beyond the file's length compares all
            // of its lines, and 0 compares an empty list.
            QCOMPARE(kept[f].lines, whole[f].lines.mid(0, keep));
            // lines holds only what was kept, while lineCount() goes on counting to the end. With
            // everything kept the two are equal.
            QCOMPARE(kept[f].lineCount(), whole[f].lines.size());
            QCOMPARE(kept[f].added(), whole[f].added());
            QCOMPARE(kept[f].removed(), whole[f].removed());
        }
        // The whole counts as git gives them: 300 lines less every eleventh, every seventh
        // changed (one removed and one added), a new line after every thirteenth.
        const FileDiff &page = whole[1].path == QLatin1String("page.txt") ? whole[1] : whole[0];
        QCOMPARE(page.path, QStringLiteral("page.txt"));
        // Repeats the rules of the loop above, with its skip taken into account. It comes to 27
        // gone, 43 - 4 = 39 changed and 24 - 2 = 22 new, so 66 lines removed and 61 added.
        int changed = 0, gone = 0, added = 0;
        for (int i = 0; i < 300; ++i) {
            gone += i % 11 == 5;
            changed += i % 11 != 5 && i % 7 == 3;
            added += i % 11 != 5 && i % 13 == 0;
        }
        QCOMPARE(page.removed(), gone + changed);
        QCOMPARE(page.added(), changed + added);
    }

    // The lines past those kept are counted as the whole parse counts them, whatever lines
    // stand among them and wherever they fall in the text.
    void countsPastKeptLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("keep");
        // Builds the diff of one file with the given lines repeated. A line that ends in a space
        // gets the number of its round, so "-old " becomes "-old 0", then "-old 1"; the others
        // stay as they are, which keeps bare signs and empty lines bare.
        const auto file = [](const QByteArray &name, const QList<QByteArray> &lines, int times) {
            QByteArray out = "diff --git a/" + name + " b/" + name + "\nindex 1..2 100644\n--- a/" + name + "\n+++ b/" + name + "\n";
            for (int i = 0; i < times; ++i)
                for (const QByteArray &line : lines)
                    out += line + (line.endsWith(' ') ? QByteArray::number(i) : QByteArray()) + "\n";
            return out;
        };
        const QList<QByteArray> code{"@@ -1,3 +1,3 @@ ", " same ", "-old ", "+new ", " kept line of some length "};
        // Lines that are easy to class wrongly: some look like headers or notices, some are a sign
        // with nothing after it, some are empty. A fast count must treat them just as the full
        // parse does.
        const QList<QByteArray> odd{"+++looks like a header ",
                                    "---flag ",
                                    "++x ",
                                    "--y ",
                                    "\\ No newline at end of file ",
                                    "Binary files a/x and b/x differ ",
                                    "",
                                    "",
                                    "old mode 100644 ",
                                    "+",
                                    "-",
                                    "++",
                                    "--",
                                    "index "};
        // The body of c.txt has 7 times 5 lines, 35 in all, so a limit of 17 cuts it and 40 does
        // not, while the 250 lines of e.txt go past every limit here.
        for (int keep : {0, 1, 3, 17, 40}) {
            QTest::newRow(qPrintable(QStringLiteral("code, keep %1").arg(keep))) << file("a.html", code, 200) << keep;
            QTest::newRow(qPrintable(QStringLiteral("odd lines, keep %1").arg(keep))) << file("b.txt", code + odd, 30) << keep;
            // Counting in one file has to stop at the next "diff --git" line, or the lines of
            // d.txt would be added to c.txt.
            QTest::newRow(qPrintable(QStringLiteral("files after files, keep %1").arg(keep)))
                << file("c.txt", code, 7) + file("d.txt", odd, 9) + file("e.txt", code, 50) << keep;
            QByteArray open = file("f.txt", code + odd, 11);
            // Takes off the final line break, so the last line ends with the text itself.
            open.chop(1);
            QTest::newRow(qPrintable(QStringLiteral("last line without a break, keep %1").arg(keep))) << open << keep;
        }
    }
    void countsPastKeptLines()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, keep);
        // Every start in the text's first bytes, so the counted lines fall at every place of
        // a block read at once.
        for (int shift = 0; shift < 20; ++shift) {
            // The filler line stands before the first file header and so belongs to no file. It
            // moves the rest by 1 to 20 bytes without changing the expected result.
            const QByteArray shifted = QByteArray(shift, 'w') + "\n" + text;
            // The parse without a limit is the measure here; the figures are not written out, so
            // this test shows agreement and the fixed counts in the other tests show correctness.
            const QList<FileDiff> whole = project_fix::parseDiff(shifted);
            const QList<FileDiff> kept = project_fix::parseDiff(shifted, keep);
            QCOMPARE(kept.size(), whole.size());
            for (qsizetype f = 0; f < whole.size(); ++f) {
                QCOMPARE(kept[f].lines, whole[f].lines.mid(0, keep));
                QCOMPARE(kept[f].lineCount(), whole[f].lines.size());
                QCOMPARE(kept[f].added(), whole[f].added());
                QCOMPARE(kept[f].removed(), whole[f].removed());
            }
        }
    }

    void parseShapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("paths");
        // The number of kept lines over all the files of the text, not for one file.
        QTest::addColumn<int>("lineCount");
        QTest::newRow("empty") << QString() << QStringList{} << 0;
        QTest::newRow("lines before any file") << QStringLiteral("warning: x\n+a\n") << QStringList{} << 0;
        // Without the a/ and b/ pair the rest of the header serves as the path, so the lines below
        // still have a file to belong to.
        QTest::newRow("unmatched header keeps the rest")
            << QStringLiteral("diff --git weird\n@@ -1 +1 @@\n+a\n") << QStringList{QStringLiteral("weird")} << 2;
        // A change of mode has no hunks, so its two mode lines are all there is to show and both
        // are kept.
        QTest::newRow("mode change kept") << QStringLiteral("diff --git a/run.sh b/run.sh\nold mode 100644\nnew mode 100755\n")
                                          << QStringList{QStringLiteral("run.sh")} << 2;
        // The "+++" header is dropped, which leaves the hunk header, "-x" and "+y". The last of
        // them must count although no line break follows.
        QTest::newRow("last line without a line break")
            << QStringLiteral("diff --git a/a.txt b/a.txt\n+++ b/a.txt\n@@ -1 +1 @@\n-x\n+y") << QStringList{QStringLiteral("a.txt")} << 3;
    }

    void parseShapes()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, paths);
        QFETCH(int, lineCount);
        const auto files = project_fix::parseDiff(text.toUtf8());
        QStringList got;
        int lines = 0;
        for (const auto &f : files) {
            got << f.path;
            lines += int(f.lines.size());
        }
        // Comparing the paths as a list checks the number of files and their order as well as the
        // names.
        QCOMPARE(got, paths);
        QCOMPARE(lines, lineCount);
    }
};

QM_TEST_GUILESS_MAIN(ProjectFixTest)
#include "project_fix_test.moc"
