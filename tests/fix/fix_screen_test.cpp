// The fix page against real git repositories made in a temporary folder, a fake Claude
// Code command on PATH that edits files and prints stream-json, and the stand-in: a code
// run to its review, commit with and without push, a refused commit, discard, the git
// lines, a tools run, the long diff, the dirty-tree refusal, which run a stop ends, and
// pictures of the page (QM_FIX_SHOTS_DIR).
#include "test_main.h"
#include "core/api/calls_site.h"
#include "core/prefs.h"
#include "desktop/cli_bridge.h"
#include "fake_claude.h"
#include "features/fix/diff_card.h"
#include "features/fix/fix_screen.h"
#include "features/fix/fix_text.h"
#include "features/fix/push_box.h"
#include "features/shared/local_folder.h"
#include "git_run.h"
#include "screen_fixture.h"
#include "ui/layout/app_screen.h"
#include "ui/markdown/markdown_text.h"
#include "ui/primitives/app_button.h"
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTextBlock>

using qm::FixScreen;
using Phase = qm::FixScreen::Phase;

namespace {

// The scripted reply, the folder link and the page are all keyed by these. kCrawl repeats the site
// id in its text, so a change of kSite must be made there too, or the counts of crawl requests
// look at the wrong path.
const QString kSite = QStringLiteral("5e1a00000001");
const QString kCode = QStringLiteral("missing_alt_text");
const QString kTitle = QStringLiteral("Images without alt text");
const QString kCrawl = QStringLiteral("sites/5e1a00000001/crawl");

// The real git, found before PATH is narrowed to the fake agent's folder.
QString &gitProgram()
{
    // Returned by reference so that initTestCase can assign it; from then on the helpers run git
    // by this full path and do not depend on PATH.
    static QString path;
    return path;
}

// Gives up after 10 s by default and returns false, so callers wrap it in QVERIFY to turn a wait
// that ran out into a failure.
bool until(const std::function<bool()> &done, int ms = 10000) { return qmtest::spinUntil(done, ms); }

// The step lines of the run card, as shown.
QStringList stepLines(const QWidget *screen)
{
    // The page also shows the folder path in a MonoLine, so the bullet prefix tells steps from
    // other lines, and the visibility check leaves out lines in hidden parts.
    qmtest::settle();
    QStringList out;
    for (const auto *l : screen->findChildren<qm::screens::MonoLine *>())
        if (l->isVisibleTo(screen->window()) && l->accessibleText().startsWith(QStringLiteral("• ")))
            out << l->accessibleText();
    return out;
}

// One assistant event with a single tool call, as a line of the agent's output. The id comes from
// the name, so "Read" gives "tu_Read"; no run here uses the same tool name twice, which keeps the
// ids distinct.
QByteArray toolLine(const QString &name, const QString &file)
{
    const QJsonObject use{{"type", "tool_use"}, {"id", "tu_" + name}, {"name", name}, {"input", QJsonObject{{"file_path", file}}}};
    return qmtest::jsonLine({{"type", "assistant"}, {"message", QJsonObject{{"role", "assistant"}, {"content", QJsonArray{use}}}}});
}

// The closing event of a run; its text is what the page later returns from answer().
QByteArray resultLine(const QString &text)
{
    return qmtest::jsonLine({{"type", "result"}, {"subtype", "success"}, {"is_error", false}, {"result", text}, {"num_turns", 2}});
}

// The issue as the service gives it, with more affected URLs than the prompt takes.
QJsonObject issueReply()
{
    QJsonArray urls;
    // Odd URLs carry a detail and even ones none, so both forms of a prompt line occur: "/p/1 (img
    // 1)" and plain "/p/2". The prompt stops after 40, so 41 to 45 must not turn up in it.
    for (int i = 1; i <= 45; ++i) {
        QJsonObject u{{"url", QStringLiteral("https://cagriodeme.com.tr/p/%1").arg(i)}};
        if (i % 2)
            u.insert("detail", QStringLiteral("img %1").arg(i));
        urls.append(u);
    }
    // The count of 57 differs from the 45 listed URLs on purpose of the checks: the prompt's issue
    // line must take it from "count", not from the length of the list.
    const QJsonObject issue{{"code", kCode},          {"title", kTitle}, {"hint", "Screen readers get no text."},
                            {"severity", "warning"},  {"count", 57},     {"urls", urls},
                            {"ignored", QJsonArray()}};
    return {{"ok", true}, {"data", issue}};
}

// A card on a window of its own, shown.
std::unique_ptr<QWidget> shownAt600x400(QWidget *card)
{
    // Adding the card to the layout makes the holder its parent, so the card dies with the
    // returned pointer. Callers keep that pointer in a variable for as long as they use the card
    // or its lines view.
    auto holder = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(holder.get());
    layout->addWidget(card);
    holder->resize(600, 400);
    holder->show();
    return holder;
}

// Counts the paints a widget gets.
class PaintsOf : public QObject {
public:
    // The counter is a child of the widget it watches and is deleted with it, so tests may create
    // it with new and keep a pointer to count while the widget lives.
    explicit PaintsOf(QWidget *w) : QObject(w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Returning false lets the event go on to the widget; returning true would swallow the
        // paint and change what is being measured.
        count += e->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace

// initTestCase sets up git and the fake agent once, and init brings page, session, agent and
// folder link back to a known state before each test row. A test then usually makes a repository,
// links it, scripts the agent and calls open(), in that order, because the page reads the link and
// the tree while it settles.
class FixScreenTest : public QObject {
    Q_OBJECT
    qmtest::ScreenFixture fx;
    qmtest::FakeClaude claude;
    QTemporaryDir tmp;
    int repos = 0;

    // The program under test finds git through this link in the fake agent's folder. Removing it
    // hides git from the page, while the test's own calls still work through gitProgram().
    QString gitLink() const { return claude.bin() + QStringLiteral("/git"); }

    // A repository with one commit on "main"; with a remote, an empty bare one as origin,
    // so the branch has no upstream yet.
    QString repo(bool withRemote = false)
    {
        // The counter gives each call a fresh folder, repo1, repo2 and so on, so no test sees the
        // commits or leftovers of another.
        const QString dir = tmp.filePath(QStringLiteral("repo%1").arg(++repos));
        QDir().mkpath(dir);
        qmtest::git(dir, {"init", "-q", "-b", "main"}, gitProgram());
        // The committed line has no alt text; replacing it later shows up as exactly one removed
        // and one added line.
        qmtest::writeFile(dir + "/index.html", "<img src=\"a.png\">\n");
        qmtest::git(dir, {"add", "-A"}, gitProgram());
        qmtest::git(dir, {"commit", "-q", "-m", "first"}, gitProgram());
        if (withRemote) {
            // The bare repository lies beside the working tree, not in it; inside, it would appear
            // as an untracked entry and make the tree dirty.
            const QString bare = dir + ".remote.git";
            qmtest::git(tmp.path(), {"init", "-q", "--bare", bare}, gitProgram());
            qmtest::git(dir, {"remote", "add", "origin", bare}, gitProgram());
        }
        return dir;
    }

    // Waits for the link to be stored, so that a page opened on the next line already finds the
    // folder.
    void link(const QString &folder) { qmtest::wait(qm::ProjectFix::setDir(kSite, folder)); }

    // The agent edits index.html, adds new.html and reports both.
    void agentEdits(const QString &folder, const QString &answer = QStringLiteral("Added **alt** texts."))
    {
        // A shell script with relative paths, which works because a code run starts the agent in
        // the linked folder. It leaves index.html modified (+1, -1) and new.html untracked (+1),
        // so a review has one card of each kind.
        claude.setEdit("printf '<img src=\"a.png\" alt=\"A\">\\n' > index.html\nprintf 'new page\\n' > new.html\n");
        // The first line is not JSON; the run has to pass over it and still report the three tool
        // calls and the answer.
        claude.setStdout({"not json progress", toolLine("Read", folder + "/index.html"), toolLine("Edit", folder + "/index.html"),
                          toolLine("Write", folder + "/new.html"), resultLine(answer)});
    }

    // Opens the page and waits until the agent check, the issue, the site and, with a linked
    // folder, the git state have arrived. Buttons and git line can be checked right after it
    // returns.
    FixScreen *open(QSize size = {1360, 860})
    {
        auto *screen = fx.show(new FixScreen(kSite, kCode), size);
        // agentAvailable() is an optional, so this asks whether the answer is known, not whether
        // it is yes. A missing agent therefore counts as settled too, which missingAgent relies
        // on.
        const bool ready =
            until([&] { return screen->agentAvailable() && loaded() && (!screen->folder() || screen->gitState()) && siteLoaded(); });
        // QVERIFY returns without a value and cannot stand in a function that returns a pointer.
        // The warning names the cause, and the caller's own checks then fail.
        if (!ready)
            qWarning("the page did not settle");
        return screen;
    }

    bool loaded() const
    {
        // Asks the app's container for the same issue the page was opened with, so the page's data
        // is known to be there without looking at its widgets.
        return qm::providers::appContainer->read(qm::providers::issueProvider(qm::providers::IssueArg{kCode, kSite})).hasValue();
    }
    bool siteLoaded() const { return qm::providers::appContainer->read(qm::providers::siteProvider(kSite)).hasValue(); }

    // Runs the agent in the linked folder; true once the review shows.
    static bool runToReview(FixScreen *screen)
    {
        // A missing or inactive button gives false at once instead of after the full wait. A run
        // that changes no file goes to done, not review, so this would return false for it when
        // the time is up.
        if (!screen->startCodeButton() || !screen->startCodeButton()->isActive())
            return false;
        screen->startCodeButton()->accessiblePress();
        return until([&] { return screen->phase() == Phase::review; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        fx.start(QStringLiteral("en"));
        qm::Prefs::initWith(std::make_unique<QSettings>(tmp.filePath("prefs.ini"), QSettings::IniFormat));
        // The order matters from here on: git is looked up while PATH still leads to it, then the
        // fake agent is installed, then git is linked into the agent's folder so that the page can
        // find it there.
        gitProgram() = QStandardPaths::findExecutable(QStringLiteral("git"));
        QVERIFY(!gitProgram().isEmpty());
        claude.install(false);
        QVERIFY(QFile::link(gitProgram(), gitLink()));
        // Git with an identity of its own and no system settings; the build tree's
        // checkout must not be found above the temporary folder.
        qmtest::writeFile(tmp.filePath("gitconfig"),
                          "[user]\n\tname = Test User\n\temail = test@example.com\n"
                          "[init]\n\tdefaultBranch = main\n[commit]\n\tgpgsign = false\n");
        // qputenv changes this process's environment, which the processes it starts later inherit.
        // The settings so reach both the test's own git calls and those the page makes.
        qputenv("GIT_CONFIG_GLOBAL", tmp.filePath("gitconfig").toLocal8Bit());
        qputenv("GIT_CONFIG_NOSYSTEM", "1");
        // Git stops looking for a repository at this folder. Without it, the row "plain folder"
        // could find a checkout further up and no longer count as a folder outside git.
        qputenv("GIT_CEILING_DIRECTORIES", tmp.path().toLocal8Bit());
        qputenv("HOME", tmp.filePath("home").toLocal8Bit());
        QDir().mkpath(tmp.filePath("home"));
    }

    void init()
    {
        // The last test's page goes first: it would fetch again for the new session.
        fx.show(new QWidget);
        fx.reset();
        claude.reset();
        claude.setPresent(true);
        // The row "no git on PATH" removes the link and leaves it removed, so it is put back here
        // for whichever test follows.
        if (!QFileInfo::exists(gitLink()))
            QVERIFY(QFile::link(gitProgram(), gitLink()));
        // The link is stored in the preferences, which outlive a test. Clearing it lets tests such
        // as toolsRunWithoutFolder start with no folder.
        qmtest::wait(qm::ProjectFix::setDir(kSite, std::nullopt));
        // Scripted before the sign-in, so the answer is in place when a page asks for the issue.
        // The path is made of the same two constants open() hands to the page.
        fx.service.server->script(qm::standin::Script::answer("sites/" + kSite + "/issues/" + kCode, 200, issueReply()).repeat(0));
        fx.signIn(QStringLiteral("demo@quillmor.example"), QStringLiteral("demo-pass-2026"));
    }

    void textsOfTheRun()
    {
        QJsonObject site{{"domain", "cagriodeme.com.tr"}};
        QJsonObject issue = issueReply().value("data").toObject();
        const QStringList code = qm::fix::prompt(issue, site, kSite, true).split('\n');
        QCOMPARE(code.value(0), QStringLiteral("Quillmor found this issue on cagriodeme.com.tr (site id 5e1a00000001)."));
        QCOMPARE(code.value(2), QStringLiteral("How to fix: Screen readers get no text."));
        QCOMPARE(code.value(3), QStringLiteral("Affected URLs (sample):"));
        QCOMPARE(code.value(4), QStringLiteral("- https://cagriodeme.com.tr/p/1 (img 1)"));
        QCOMPARE(code.value(5), QStringLiteral("- https://cagriodeme.com.tr/p/2"));
        QCOMPARE(code.value(43), QStringLiteral("- https://cagriodeme.com.tr/p/40"));
        QCOMPARE(code.value(44), QString());
        QVERIFY(code.last().startsWith("Fix this in the source code in the current folder."));
        // Without a loaded site and without a hint.
        issue.remove("hint");
        // With no site loaded the text says "the site" instead of a domain, and false selects the
        // closing instructions for a run with tools instead of source code.
        const QStringList tools = qm::fix::prompt(issue, std::nullopt, kSite, false).split('\n');
        QCOMPARE(tools.value(0), QStringLiteral("Quillmor found this issue on the site (site id 5e1a00000001)."));
        QCOMPARE(tools.value(2), QStringLiteral("Affected URLs (sample):"));
        QVERIFY(tools.last().startsWith("Fix this with the Quillmor tools: if the site has a connected repository use create_fix;"));

        // Quotes and the percent sign must come through unchanged: the title is neither escaped
        // for a shell nor taken as a format.
        QCOMPARE(qm::fix::commitMessage("Broken \"links\" & 100%"), QStringLiteral("SEO: Broken \"links\" & 100% (Quillmor)"));
        // Each kind of line break becomes one space, and "\r\n" counts as one break, not two. The
        // subject stays on a single line.
        QCOMPARE(qm::fix::commitMessage("Two\r\nlines\nand\rmore"), QStringLiteral("SEO: Two lines and more (Quillmor)"));
        // Slashes, spaces and question marks in an id are percent-encoded, so "a/../b c?" stays a
        // single path segment and cannot change which path is requested.
        QCOMPARE(qm::api::crawlPath("a/../b c?"), QStringLiteral("sites/a%2F..%2Fb%20c%3F/crawl"));
    }

    void codeRunReachesTheReview()
    {
        const QString folder = repo(true);
        link(folder);
        agentEdits(folder);
        auto *screen = open();
        QCOMPARE(screen->gitLine(), QStringLiteral("Ready · branch main"));
        QVERIFY(runToReview(screen));

        QCOMPARE(claude.calls(), 1);
        // Compared as a canonical path because the temporary folder may be reached through a
        // symbolic link, while the agent reports where it really runs.
        QCOMPARE(claude.cwd(1), QFileInfo(folder).canonicalFilePath());
        const QStringList args = claude.args(1);
        // The three options are checked as one block of six arguments, so their order and their
        // values count. The service's own tools appear in the allowed list but not in --tools,
        // which names the built-in ones.
        const qsizetype allowed = args.indexOf("--allowedTools");
        QVERIFY(allowed > 0);
        QCOMPARE(args.mid(allowed, 6),
                 (QStringList{"--allowedTools", "Read,Edit,Write,Glob,Grep,mcp__quillmor", "--tools", "Read,Edit,Write,Glob,Grep",
                              "--permission-mode", "acceptEdits"}));
        // The prompt follows the system prompt and a blank line.
        const QString input = claude.input(1);
        // The first blank line ends the system prompt; adding 2 skips both line feeds, so index 0
        // is the first line of the prompt itself.
        const QStringList prompt = input.mid(input.indexOf("\n\n") + 2).split('\n');
        QCOMPARE(prompt.value(0), QStringLiteral("Quillmor found this issue on cagriodeme.com.tr (site id 5e1a00000001)."));
        QCOMPARE(prompt.value(1), QStringLiteral("Issue: Images without alt text [missing_alt_text], severity warning, 57 affected URLs."));
        // Of the 45 URLs in the reply 40 must be left. The next two checks pin the cut: 39 is
        // there with its detail and 41 is not.
        QCOMPARE(prompt.filter(QRegularExpression("^- https://cagriodeme\\.com\\.tr/p/\\d+")).size(), 40);
        QVERIFY(prompt.contains("- https://cagriodeme.com.tr/p/39 (img 39)"));
        QVERIFY(!input.contains("/p/41"));
        QVERIFY(input.startsWith("You are fixing an SEO issue in the source code"));
        QVERIFY(input.contains("Answer in English."));

        // The steps show the file's name without the folder, although the agent reported full
        // paths, and the line that was not JSON adds no step.
        QCOMPARE(stepLines(screen), (QStringList{"• Read · index.html", "• Edit · index.html", "• Write · new.html"}));
        const QStringList texts = qmtest::textsIn(screen);
        QVERIFY(texts.contains(QStringLiteral("Claude finished")));
        QVERIFY(texts.contains(QStringLiteral("Changed files (2)")));
        const QList<qm::fix::DiffCard *> cards = screen->diffCards();
        QCOMPARE(cards.size(), 2);
        // The modified file comes before the new one. The new file was never added to git, so its
        // card shows that the diff covers untracked files as well.
        QCOMPARE(cards[0]->file().path, QStringLiteral("index.html"));
        QCOMPARE(cards[0]->file().added(), 1);
        QCOMPARE(cards[0]->file().removed(), 1);
        QCOMPARE(cards[1]->file().path, QStringLiteral("new.html"));
        QCOMPARE(cards[1]->file().added(), 1);
        QCOMPARE(cards[1]->file().removed(), 0);
        const QStringList header = qmtest::textsIn(cards[0]);
        QVERIFY(header.contains("+1") && header.contains("-1"));
        QVERIFY(cards[0]->linesView()->toPlainText().contains("+<img src=\"a.png\" alt=\"A\">"));
        QVERIFY(cards[0]->linesView()->toPlainText().startsWith("@@"));
        // A remote: the push box, on, and the button that pushes.
        QVERIFY(screen->pushBox() && screen->pushBox()->isOn());
        QCOMPARE(screen->applyButton()->label(), QStringLiteral("Commit and push"));
        QCOMPARE(screen->discardButton()->label(), QStringLiteral("Discard changes"));
        // Unchecking it commits only; the cards keep their folded state meanwhile.
        cards[1]->setExpanded(false);
        screen->pushBox()->accessiblePress();
        QCOMPARE(screen->applyButton()->label(), QStringLiteral("Commit"));
        QVERIFY(!screen->diffCards()[1]->isExpanded());
        screen->pushBox()->accessiblePress();
        QCOMPARE(screen->applyButton()->label(), QStringLiteral("Commit and push"));
    }

    void applyPushesWithoutUpstream()
    {
        const QString folder = repo(true);
        link(folder);
        agentEdits(folder);
        auto *screen = open();
        QVERIFY(runToReview(screen));
        screen->applyButton()->accessiblePress();
        QVERIFY(until([&] { return screen->phase() == Phase::done; }));
        QCOMPARE(qmtest::nextToast(), QStringLiteral("The fix was committed and pushed. A new crawl was requested."));
        const QString bare = folder + ".remote.git";
        // Read from the bare repository, which was empty until now, so the commit can only have
        // come there through the push.
        QCOMPARE(qmtest::git(bare, {"log", "-1", "--format=%s", "main"}, gitProgram()).out,
                 QStringLiteral("SEO: Images without alt text (Quillmor)"));
        // The branch began without an upstream, so a plain push would have been refused by git's
        // usual settings; the push has to set origin/main as upstream too.
        QCOMPARE(qmtest::git(folder, {"rev-parse", "--abbrev-ref", "main@{upstream}"}, gitProgram()).out, QStringLiteral("origin/main"));
        QCOMPARE(qmtest::git(folder, {"status", "--porcelain"}, gitProgram()).out, QString());
        // Waits for exactly one crawl request. The toast can be there before the request has
        // reached the service, so this is polled, not checked at once.
        QVERIFY(until([&] { return fx.service.requests(kCrawl, "POST").size() == 1; }));
        // The page has to read the tree again after the commit; until it does, the line still
        // describes the tree as the agent left it.
        QVERIFY(until([&] { return screen->gitLine() == QStringLiteral("Ready · branch main"); }));
        QVERIFY(screen->diff().isEmpty() && screen->diffCards().isEmpty());
        QVERIFY(screen->againButton());
        // The agent's change was committed: the page does not claim it changed nothing.
        QVERIFY(until([&] {
            const auto answers = screen->findChildren<qm::ui::MarkdownText *>();
            return std::any_of(answers.begin(), answers.end(),
                               [](auto *m) { return m->isVisibleTo(m->window()) && m->plainText() == "Added alt texts."; });
        }));
        QVERIFY(!qmtest::textsIn(screen).contains("The agent changed no files."));
    }

    void discardRestoresTheTree()
    {
        const QString folder = repo(true);
        link(folder);
        agentEdits(folder);
        auto *screen = open();
        QVERIFY(runToReview(screen));
        QVERIFY(QFileInfo::exists(folder + "/new.html"));
        // Discarding must do two things: bring back index.html and delete new.html, which git does
        // not track. The status lists untracked files too, so an empty one proves both.
        screen->discardButton()->accessiblePress();
        QVERIFY(until([&] { return screen->phase() == Phase::done; }));
        QCOMPARE(qmtest::nextToast(), QStringLiteral("The changes were discarded."));
        QCOMPARE(qmtest::git(folder, {"status", "--porcelain"}, gitProgram()).out, QString());
        QVERIFY(!QFileInfo::exists(folder + "/new.html"));
        // The last commit is still the first one, so the changes were dropped and not kept in a
        // commit.
        QCOMPARE(qmtest::git(folder, {"log", "-1", "--format=%s"}, gitProgram()).out, QStringLiteral("first"));
        QVERIFY(fx.service.requests(kCrawl, "POST").isEmpty());
        QVERIFY(screen->againButton());
        screen->againButton()->accessiblePress();
        // The phase changes at once, but the git line comes from a fresh look at the folder and
        // has to be waited for.
        QCOMPARE(screen->phase(), Phase::setup);
        QVERIFY(until([&] { return screen->gitLine() == QStringLiteral("Ready · branch main"); }));
        QVERIFY(qmtest::textsIn(screen).contains(QStringLiteral("Ready · branch main")));
        QVERIFY(screen->startCodeButton()->isActive());
    }

    void withoutRemoteOnlyCommits()
    {
        const QString folder = repo(false);
        link(folder);
        agentEdits(folder);
        auto *screen = open();
        QVERIFY(runToReview(screen));
        QVERIFY(!screen->pushBox());
        // The choice to push and the presence of a remote are separate: push() stays true while
        // the box is absent, so the label and the commit must depend on both.
        QVERIFY(screen->push()); // on, but there is nowhere to push
        QCOMPARE(screen->applyButton()->label(), QStringLiteral("Commit"));
        screen->applyButton()->accessiblePress();
        QVERIFY(until([&] { return screen->phase() == Phase::done; }));
        QCOMPARE(qmtest::nextToast(), QStringLiteral("The fix was committed."));
        QCOMPARE(qmtest::git(folder, {"log", "-1", "--format=%s"}, gitProgram()).out,
                 QStringLiteral("SEO: Images without alt text (Quillmor)"));
        // The empty format leaves just the file names of the commit. new.html among them shows
        // that untracked files are added before committing.
        QCOMPARE(qmtest::git(folder, {"show", "--name-only", "--format="}, gitProgram()).out, QStringLiteral("index.html\nnew.html"));
        // Nothing was pushed, so the live site cannot have changed and no crawl is asked for.
        QVERIFY(fx.service.requests(kCrawl, "POST").isEmpty());
    }

    void refusedCommitStaysInReview()
    {
        const QString folder = repo(true);
        // The hook lives under .git, so it does not make the tree dirty. It explains itself on
        // stderr and exits with 1, which makes git give up the commit.
        qmtest::writeFile(folder + "/.git/hooks/pre-commit", "#!/bin/sh\necho 'hook says no: alt texts need review' >&2\nexit 1\n");
        // Git passes over a hook that is not executable, and the commit would then succeed.
        QFile(folder + "/.git/hooks/pre-commit").setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        link(folder);
        agentEdits(folder);
        auto *screen = open();
        QVERIFY(runToReview(screen));
        screen->applyButton()->accessiblePress();
        QVERIFY(until([&] { return !qmtest::toastTexts().isEmpty(); }));
        // The message names the step that failed, "commit", followed by what the hook wrote, so
        // the user learns the reason.
        QCOMPARE(qmtest::nextToast(), QStringLiteral("The change could not be applied: commit: hook says no: alt texts need review"));
        // The toast can appear while the page is still busy. The phase and the button are checked
        // once applying has ended, when the user may try again.
        QVERIFY(until([&] { return !screen->applying(); }));
        QCOMPARE(screen->phase(), Phase::review);
        QCOMPARE(screen->diffCards().size(), 2);
        QVERIFY(screen->applyButton()->isActive());
        QCOMPARE(qmtest::git(folder, {"log", "-1", "--format=%s"}, gitProgram()).out, QStringLiteral("first"));
        // Leaves time for a request sent late; checked at once, an unwanted crawl could slip past
        // the next line.
        qmtest::expectNothingFor(100);
        QVERIFY(fx.service.requests(kCrawl, "POST").isEmpty());
    }

    void gitLines_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("codeEnabled");
        QTest::newRow("missing folder") << "missing"
                                        << "The folder no longer exists" << false;
        QTest::newRow("plain folder") << "plain"
                                      << "This folder is not a git working tree" << false;
        QTest::newRow("no git on PATH") << "noGit"
                                        << "Git is not installed on this computer" << false;
        // With no branch checked out the name reads HEAD. The tree is clean all the same, so a
        // code run is allowed.
        QTest::newRow("detached head") << "detached"
                                       << "Ready · branch HEAD" << true;
        // A file git does not know yet counts as a change as well: after a run it could not be
        // told apart from what the agent added, and a discard would delete it.
        QTest::newRow("untracked file only") << "untracked"
                                             << "Uncommitted changes · branch main" << false;
    }

    void gitLines()
    {
        QFETCH(QString, setup);
        QFETCH(QString, line);
        QFETCH(bool, codeEnabled);
        // Made for each row; the first two rows then point folder elsewhere, and the others alter
        // this repository or its surroundings.
        QString folder = repo();
        if (setup == "missing") {
            // Never created, so the link leads to a folder that does not exist.
            folder = tmp.filePath("gone");
        } else if (setup == "plain") {
            folder = tmp.filePath("plain");
            qmtest::writeFile(folder + "/index.html", "<p>x</p>\n");
        } else if (setup == "noGit") {
            // Takes git away from the page only; init() restores the link before the next row.
            QVERIFY(QFile::remove(gitLink()));
        } else if (setup == "detached") {
            qmtest::git(folder, {"checkout", "-q", "--detach"}, gitProgram());
        } else if (setup == "untracked") {
            qmtest::writeFile(folder + "/draft.html", "draft\n");
        }
        link(folder);
        auto *screen = open();
        QCOMPARE(screen->gitLine(), line);
        QVERIFY(qmtest::textsIn(screen).contains(line));
        QCOMPARE(screen->startCodeButton()->isActive(), codeEnabled);
        // A tools run needs neither folder nor git, so its button must stay active in each row,
        // whatever the code button does.
        QVERIFY(screen->startToolsButton()->isActive());
        const auto paths = screen->findChildren<qm::screens::MonoLine *>();
        // The path stays on the page even when the folder is missing or unusable, so the user can
        // see which one the message is about.
        QVERIFY(std::any_of(paths.begin(), paths.end(), [&](auto *p) { return p->accessibleText() == folder; }));
    }

    void pickAndUnlink()
    {
        const QString folder = repo();
        QVariantMap asked;
        QVariant answer;
        // The handler captures answer by reference. It starts as an invalid QVariant, which stands
        // for a cancelled dialog; assigning it later makes the next call return a folder.
        fx.handle("quillmor/folder_picker", [&](const QString &, const QVariant &args) {
            asked = args.toMap();
            return answer;
        });
        auto *screen = open();
        QVERIFY(!screen->folder());
        QVERIFY(!screen->startCodeButton()->isActive());
        QVERIFY(screen->startToolsButton()->isActive());
        QVERIFY(qmtest::textsIn(screen).contains("Site source folder"));
        // Cancelled: nothing changes.
        qmtest::wait(screen->pick());
        // The picker was really asked, with the label of its button among the arguments; without
        // this, a pick() that did nothing would also pass as cancelled.
        QVERIFY(asked.values().contains(QStringLiteral("Use this folder")));
        QVERIFY(!screen->folder() && !qm::ProjectFix::dirFor(kSite));
        // Chosen: linked at once, for the site page too, and inspected.
        answer = folder;
        qmtest::wait(screen->pick());
        QCOMPARE(qm::ProjectFix::dirFor(kSite), std::optional<QString>(folder));
        QVERIFY(until([&] { return screen->gitLine() == QStringLiteral("Ready · branch main"); }));
        QVERIFY(screen->startCodeButton()->isActive());
        // Unlinking clears three things together: the page's folder, its git state and the stored
        // link. A state left behind would describe a folder no longer in use.
        qmtest::wait(screen->unlink());
        QVERIFY(!screen->folder() && !screen->gitState() && !qm::ProjectFix::dirFor(kSite));
        QVERIFY(!screen->startCodeButton()->isActive());
    }

    void toolsRunWithoutFolder()
    {
        // Fourteen tool calls: the card keeps the twelve latest, oldest first.
        QList<QByteArray> out{toolLine("mcp__quillmor__get_site", "")};
        QStringList shown;
        for (int i = 2; i <= 14; ++i) {
            out << toolLine(QStringLiteral("mcp__quillmor__tool_%1").arg(i), "");
            if (i >= 3)
                shown << QStringLiteral("• tool_%1").arg(i);
        }
        out << resultLine("Add alt texts in the CMS.");
        claude.setStdout(out);
        auto *screen = open();
        QVERIFY(screen->startToolsButton()->isActive());
        screen->startToolsButton()->accessiblePress();
        QVERIFY(until([&] { return screen->phase() == Phase::done; }));
        const QStringList args = claude.args(1);
        const qsizetype allowed = args.indexOf("--allowedTools");
        QCOMPARE(args.mid(allowed, 4), (QStringList{"--allowedTools", "mcp__quillmor", "--tools", ""}));
        // Without a linked folder the agent runs in a folder of the bridge, not in a source tree.
        QVERIFY(claude.cwd(1).contains("quillmor-bridge"));
        QVERIFY(claude.input(1).endsWith("Never publish page rewrites live."));
        QVERIFY(claude.input(1).contains("Issue: Images without alt text [missing_alt_text]"));
        const QStringList texts = qmtest::textsIn(screen);
        // The card is shortened, the record is not: twelve lines are shown while steps() still
        // holds all 14. The prefix "mcp__quillmor__" is left out of the names shown.
        QCOMPARE(stepLines(screen), shown);
        QCOMPARE(screen->steps().size(), 14);
        QVERIFY(screen->diffCards().isEmpty() && !screen->applyButton());
        QCOMPARE(screen->answer(), QStringLiteral("Add alt texts in the CMS."));
        // No linked folder: nothing to say about unchanged files.
        QVERIFY(!texts.contains("The agent changed no files."));
        QVERIFY(screen->againButton());
    }

    void codeRunWithoutChanges()
    {
        const QString folder = repo();
        link(folder);
        // No edit is scripted, so the tree stays clean. The run then skips the review and ends in
        // done, and since a folder is linked the page says that nothing changed.
        claude.setStdout({toolLine("Read", folder + "/index.html"), resultLine("The alt texts are already there.")});
        auto *screen = open();
        screen->startCodeButton()->accessiblePress();
        QVERIFY(until([&] { return screen->phase() == Phase::done; }));
        QVERIFY(qmtest::textsIn(screen).contains("The agent changed no files."));
        QVERIFY(screen->diffCards().isEmpty());
    }

    void longDiffShowsFourHundredRows()
    {
        qm::FileDiff file{"big.txt", {}};
        file.lines << "@@ -0,0 +1,999 @@";
        // With the hunk line this makes 1000 lines. The card shows 400 of them and counts the rest
        // as "… 600", while added() still counts all 999. The 300 letters make each line wider
        // than the window of 600, so there is something to scroll sideways.
        for (int i = 1; i < 1000; ++i)
            file.lines << QStringLiteral("+line %1 %2").arg(i).arg(QString(300, 'x'));
        auto *card = new qm::fix::DiffCard(file);
        const std::unique_ptr<QWidget> holder = shownAt600x400(card);
        qmtest::settle();
        QCOMPARE(card->linesView()->document()->blockCount(), qm::fix::DiffCard::kMaxLines);
        QCOMPARE(card->moreText(), QStringLiteral("… 600"));
        QVERIFY(qmtest::textsIn(card).contains(QStringLiteral("… 600")));
        QCOMPARE(file.added(), 999);
        // The long lines scroll sideways; the rows are selectable, not editable.
        QVERIFY(card->linesView()->horizontalScrollBar()->maximum() > 0);
        QVERIFY(card->linesView()->isReadOnly());
        QVERIFY(card->linesView()->textInteractionFlags() & Qt::TextSelectableByMouse);
        // Folding removes the lines view, so a pointer taken before is no longer good; it has to
        // be fetched again after the card is opened.
        card->toggle();
        QVERIFY(!card->isExpanded() && !card->linesView());
        QVERIFY(!qmtest::textsIn(card).contains(QStringLiteral("… 600")));
        card->toggle();
        QVERIFY(card->isExpanded() && card->linesView());
    }

    // Added and removed lines are tinted and hunk lines take the cyan colour where they
    // are, the first screen and far below it.
    void diffRowsTinted_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("kind");
        for (int row : {0, 1, 2, 3, 5, 390, 391, 392, 393, 396}) {
            // Must agree with the text built in diffRowsTinted. Row 0 and row 390 are hunks; of
            // the others, 391 leaves 1 when divided by 3 and is added, 392 leaves 2 and is
            // removed, 393 leaves 0 and is context.
            const QString kind = row % 390 == 0 ? "hunk" : row % 3 == 1 ? "added" : row % 3 == 2 ? "removed" : "context";
            QTest::newRow(qPrintable(QStringLiteral("row %1, %2").arg(row).arg(kind))) << row << kind;
        }
    }
    void diffRowsTinted()
    {
        QFETCH(int, row);
        QFETCH(QString, kind);
        qm::FileDiff file{"page.html", {"@@ -1,600 +1,600 @@"}};
        // The hunk line is row 0, so line i stands in row i. The file has 20000 lines but 400 are
        // shown, and the rows tested stay below that.
        for (int i = 1; i < 20000; ++i)
            file.lines << (i == 390         ? QStringLiteral("@@ -%1,30 +%1,30 @@")
                               : i % 3 == 1 ? QStringLiteral("+new %1")
                               : i % 3 == 2 ? QStringLiteral("-old %1")
                                            : QStringLiteral(" same %1"))
                              .arg(i);
        auto *card = new qm::fix::DiffCard(file);
        const std::unique_ptr<QWidget> holder = shownAt600x400(card);
        qmtest::settle();
        QPlainTextEdit *edit = card->linesView();
        QCOMPARE(edit->document()->blockCount(), qm::fix::DiffCard::kMaxLines);
        const QImage shot = edit->viewport()->grab().toImage();
        // Rows are found by arithmetic, margin plus row times line height, which holds while no
        // line wraps and all have the same height.
        const int lineHeight = QFontMetrics(edit->font()).lineSpacing();
        // The colour at the right end of a row, where no text stands.
        const auto at = [&](int r) {
            return shot.pixelColor(shot.width() - 3, edit->document()->documentMargin() + r * lineHeight + lineHeight / 2);
        };
        // The next multiple of 3 after the row, which is a context line: 391 and 392 give 393, and
        // 396 gives 399, the last row shown. Row 390 gives 393, so the hunk is not compared with
        // itself.
        const QColor context = at(row - row % 3 + 3);
        const QColor shown = at(row);
        // The row's text in the hunk colour: the glyphs' full pixels take it as it is.
        const QColor cyan = qm::ThemeX::th(card).cyan;
        // Scans the left half of the row, a third of the line height up and down from its middle,
        // which keeps it clear of the rows above and below.
        const auto hasCyan = [&](int r) {
            const int y = edit->document()->documentMargin() + r * lineHeight + lineHeight / 2;
            for (int dy = -lineHeight / 3; dy <= lineHeight / 3; ++dy)
                for (int x = 0; x < shot.width() / 2; ++x)
                    if (shot.pixelColor(x, y + dy).rgb() == cyan.rgb())
                        return true;
            return false;
        };
        QCOMPARE(hasCyan(row), kind == QLatin1String("hunk"));
        // The tint has to lift its own channel by more than 4 of 255, so rounding cannot pass for
        // it. Hunk and context rows must match the row three below, a context line, so neither has
        // a background of its own.
        if (kind == QLatin1String("added"))
            QVERIFY2(shown.green() > context.green() + 4, qPrintable(shown.name() + " vs " + context.name()));
        else if (kind == QLatin1String("removed"))
            QVERIFY2(shown.red() > context.red() + 4, qPrintable(shown.name() + " vs " + context.name()));
        else
            QCOMPARE(shown, at(row + 3));
    }

    // The lines past a screen go in after the first paint; the user acting on the text
    // before that (a key, a press, the focus) acts on every line.
    void diffLinesWholeWhenUsed_data()
    {
        QTest::addColumn<QString>("act");
        QTest::newRow("select all by key") << "key";
        QTest::newRow("press") << "press";
        QTest::newRow("focus") << "focus";
    }
    void diffLinesWholeWhenUsed()
    {
        QFETCH(QString, act);
        qm::FileDiff file{"page.html", {"@@ -1,400 +1,400 @@"}};
        for (int i = 1; i < qm::fix::DiffCard::kMaxLines; ++i)
            file.lines << QStringLiteral("+satır %1").arg(i);
        auto *card = new qm::fix::DiffCard(file);
        const std::unique_ptr<QWidget> holder = shownAt600x400(card);
        QPlainTextEdit *edit = card->linesView();
        // Nothing settles between showing the card and this check, because the rest of the lines
        // would go in meanwhile and the test would prove nothing.
        QVERIFY(edit->document()->blockCount() < qm::fix::DiffCard::kMaxLines);
        if (act == QLatin1String("key"))
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        else if (act == QLatin1String("press"))
            QTest::mousePress(edit->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        else {
            // A widget gets the keyboard focus only in an active window, so the window is
            // activated first.
            QApplication::setActiveWindow(holder.get());
            edit->setFocus(Qt::TabFocusReason);
        }
        // Checked right after the act, without waiting: the missing lines must go in while the
        // event is handled, not some time later.
        QCOMPARE(edit->document()->blockCount(), qm::fix::DiffCard::kMaxLines);
        QCOMPARE(edit->toPlainText(), file.lines.join(QLatin1Char('\n')));
        // The shortcut has to select after the lines are in. If it came first, the copied text
        // would end with the first screen.
        if (act == QLatin1String("key")) {
            edit->copy();
            QCOMPARE(QGuiApplication::clipboard()->text(), file.lines.join(QLatin1Char('\n')));
        }
    }

    // The lines past a screen go in below the ones painted, which are not painted again for
    // it; the long hunk line among them takes its colour and widens the sideways scroll once
    // it comes into view.
    void diffRestGoesInUnpainted()
    {
        qm::FileDiff file{"page.html", {"@@ -1,400 +1,400 @@"}};
        // Row 300 is the one line too wide for the view. It lies far below the first screen, so
        // its colour and width must not show until the page scrolls there.
        for (int i = 1; i < qm::fix::DiffCard::kMaxLines; ++i)
            file.lines << (i == 300 ? QStringLiteral("@@ -300,100 +300,100 @@ ") + QString(300, 'x') : QStringLiteral(" satır %1").arg(i));
        auto *card = new qm::fix::DiffCard(file);
        auto page = std::make_unique<qm::ui::AppScreen>(QList<QWidget *>{card});
        QPlainTextEdit *edit = card->linesView();
        const int *const paints = &(new PaintsOf(edit->viewport()))->count;
        int paintsAtFill = -1;
        // Notes how many paints had happened when the lines went in. A later change overwrites the
        // number, so it belongs to the last fill.
        connect(edit->document(), &QTextDocument::blockCountChanged, page.get(), [&] { paintsAtFill = *paints; });
        page->resize(700, 500);
        page->show();
        QVERIFY(until([&] { return edit->document()->blockCount() == qm::fix::DiffCard::kMaxLines; }));
        qmtest::settle();
        // At least one paint came before the fill, and after settling the count is still the same,
        // so adding the lines caused no further paint.
        QVERIFY(paintsAtFill >= 1);
        QCOMPARE(*paints, paintsAtFill);
        // The wide line is not laid out yet, so there is nothing to scroll sideways.
        QCOMPARE(edit->horizontalScrollBar()->maximum(), 0);

        QScrollBar *pageBar = page->scrollArea()->verticalScrollBar();
        const int lineHeight = QFontMetrics(edit->font()).lineSpacing();
        // The place of row 300 within the scrolled content. Subtracting 100 from it below leaves
        // the row 100 pixels under the top of the page, well in view.
        const QPoint hunk =
            edit->viewport()->mapTo(page->scrollArea()->widget(), QPoint(0, int(edit->document()->documentMargin()) + 300 * lineHeight));
        pageBar->setValue(hunk.y() - 100);
        QVERIFY(until([&] { return *paints > paintsAtFill && edit->horizontalScrollBar()->maximum() > 0; }));
        const QImage shot = page->grab().toImage();
        const QColor cyan = qm::ThemeX::th(card).cyan;
        // Mapped anew to the page itself, since the scrolling has moved the row; the earlier point
        // belongs to the content, not to the picture.
        const QPoint row = edit->viewport()->mapTo(page.get(), QPoint(0, int(edit->document()->documentMargin()) + 300 * lineHeight));
        bool coloured = false;
        // Leaves out 2 pixels at the top and bottom of the row, so that colour from a neighbouring
        // row is not counted, and stops at the first match.
        for (int dy = 2; dy < lineHeight - 2 && !coloured; ++dy)
            for (int x = row.x(); x < row.x() + 200 && !coloured; ++x)
                coloured = shot.pixelColor(x, row.y() + dy).rgb() == cyan.rgb();
        QVERIFY(coloured);
    }

    // A card of a long diff in a page that scrolls, as on the fix screen: no line past the
    // window is laid out, those further down are painted once the page brings them into
    // view, and the lines still select and copy whole.
    void longDiffLaysOutLinesInView()
    {
        QString text = QStringLiteral("diff --git a/page.html b/page.html\n--- a/page.html\n+++ b/page.html\n");
        for (int i = 0; i < 20000; ++i)
            text += (i % 40 == 0      ? QStringLiteral("@@ -%1,40 +%1,40 @@\n")
                         : i % 3 == 1 ? QStringLiteral("+new %1\n")
                         : i % 3 == 2 ? QStringLiteral("-old %1\n")
                                      : QStringLiteral(" same %1\n"))
                        .arg(i);
        // The limit bounds the lines kept for showing, not the counts: lineCount() still gives
        // 20000, and the card can say "… 19600".
        const QList<qm::FileDiff> files = qm::project_fix::parseDiff(text.toUtf8(), qm::fix::DiffCard::kMaxLines);
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0].lineCount(), 20000);
        // Without the 500 hunks 19500 lines remain. A third of them, 6500, is context, so added
        // and removed together make 13000.
        QCOMPARE(files[0].added() + files[0].removed(), 20000 - 500 - (20000 - 500 + 2) / 3);
        auto *card = new qm::fix::DiffCard(files[0]);
        auto page = std::make_unique<qm::ui::AppScreen>(QList<QWidget *>{card});
        page->resize(700, 500);
        page->show();
        QPlainTextEdit *edit = card->linesView();
        QTextDocument *doc = edit->document();
        // The rows past a screen go in once the first ones were painted.
        QVERIFY(until([&] { return doc->blockCount() == qm::fix::DiffCard::kMaxLines; }));
        QCOMPARE(card->moreText(), QStringLiteral("… 19600"));
        // A block whose layout has no lines has not been laid out. This tells the rows that were
        // prepared for painting from those that merely exist in the document.
        const auto laidOut = [doc](int line) { return doc->findBlockByNumber(line).layout()->lineCount() > 0; };
        QVERIFY(until([&] { return laidOut(0); }));
        qmtest::settle();
        // All 400 rows are in the document by now, yet the last one must still be without a
        // layout, as it lies below the window.
        QVERIFY(!laidOut(qm::fix::DiffCard::kMaxLines - 1));

        // The page scrolls the lines; they have no range of their own to scroll in the card.
        QCOMPARE(edit->verticalScrollBar()->maximum(), 0);
        QScrollBar *pageBar = page->scrollArea()->verticalScrollBar();
        QVERIFY(pageBar->maximum() > 0);

        // Brought into view, the last rows are painted where they stand: the removed line's
        // row is tinted and holds its text.
        const int *const paints = &(new PaintsOf(edit->viewport()))->count;
        pageBar->setValue(pageBar->maximum());
        QVERIFY(until([&] { return *paints > 0; }));
        const QImage shot = page->grab().toImage();
        // Row 398 leaves 2 when divided by 3 and is a removed line. Two rows up, 396 is a context
        // line and gives the untinted colour to compare with.
        const int last = qm::fix::DiffCard::kMaxLines - 2; // "-old 398"
        QVERIFY(doc->findBlockByNumber(last).text().startsWith(QLatin1Char('-')));
        const int lineHeight = QFontMetrics(edit->font()).lineSpacing();
        const QPoint rowInEdit(0, int(doc->documentMargin()) + last * lineHeight + lineHeight / 2);
        const QPoint row = edit->viewport()->mapTo(page.get(), rowInEdit);
        // The mapped row must lie inside the picture; otherwise the pixels read below would not be
        // those of the row.
        QVERIFY(row.y() > 0 && row.y() < shot.height());
        const QColor tint = shot.pixelColor(edit->viewport()->mapTo(page.get(), QPoint(edit->viewport()->width() - 3, 0)).x(), row.y());
        const QColor above = shot.pixelColor(edit->viewport()->mapTo(page.get(), QPoint(edit->viewport()->width() - 3, 0)).x(),
                                             row.y() - 2 * lineHeight); // " same 396"
        QVERIFY2(tint.red() > above.red() + 4, qPrintable(tint.name() + " vs " + above.name()));
        // A bare row has one colour, or two with a plain mark; smoothed letters bring in more
        // shades, so more than two means that text was painted.
        QSet<QRgb> colours;
        for (int x = row.x(); x < row.x() + 80; ++x)
            colours.insert(shot.pixel(x, row.y()));
        QVERIFY2(colours.size() > 2, "the last row shows no text");

        QStringList shown;
        for (const QString &line : files[0].lines)
            shown << line;
        // Few of the rows have a layout at this point, so this shows that selecting and copying
        // work on the document and not on what was painted.
        edit->selectAll();
        edit->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), shown.join(QLatin1Char('\n')));
        // The selection shows on the row (the start of its text, before a glyph).
        const QPoint textStart = edit->viewport()->mapTo(page.get(), rowInEdit + QPoint(int(doc->documentMargin()) + 1, 0));
        // Compares one pixel of the row with the picture taken before the selection, and polls
        // because the repaint comes later.
        QVERIFY(until([&] { return page->grab().toImage().pixelColor(textStart) != shot.pixelColor(textStart); }));
    }

    void dirtyTreeIsRefused()
    {
        const QString folder = repo();
        link(folder);
        agentEdits(folder);
        auto *screen = open();
        QVERIFY(screen->startCodeButton()->isActive());
        // The user edits the tree while the page shows it clean.
        qmtest::writeFile(folder + "/index.html", "<img src=\"a.png\" alt=\"mine\">\n");
        screen->startCodeButton()->accessiblePress();
        QVERIFY(until([&] { return screen->gitLine() == QStringLiteral("Uncommitted changes · branch main"); }));
        QCOMPARE(screen->phase(), Phase::setup);
        QVERIFY(!screen->startCodeButton()->isActive());
        QVERIFY(screen->startToolsButton()->isActive());
        // Gives a wrongly started agent time to show up before its calls are counted.
        qmtest::expectNothingFor(100);
        QCOMPARE(claude.calls(), 0);
        // The refusal must leave the user's edit alone: it is still an uncommitted change.
        QCOMPARE(qmtest::git(folder, {"diff", "--stat"}, gitProgram()).out.contains("index.html"), true);
    }

    void stoppedRunShowsWhatItLeft()
    {
        const QString folder = repo();
        link(folder);
        // The agent edits the file, reports one step and then hangs without a result, so the run
        // can end only by being stopped.
        claude.setEdit("printf 'half\\n' > index.html\n");
        claude.setStdout({toolLine("Edit", folder + "/index.html")});
        claude.setHang(true);
        auto *screen = open();
        screen->startCodeButton()->accessiblePress();
        // Waits for the step as well as the button, so the stop comes after the agent has begun
        // its work.
        QVERIFY(until([&] { return screen->steps().size() == 1 && screen->stopButton(); }));
        QVERIFY(qmtest::textsIn(screen).contains(QStringLiteral("Claude is working")));
        screen->stopButton()->accessiblePress();
        // A stopped run goes to done with an error, not to review, although the tree has changed:
        // half an edit is not offered for committing.
        QVERIFY(until([&] { return screen->phase() == Phase::done; }));
        QVERIFY(screen->error() && screen->error()->startsWith("Claude Code exited ("));
        QVERIFY(screen->diffCards().isEmpty());
        // The partial edit is seen at once, so the next code run cannot start on it.
        QVERIFY(until([&] { return screen->gitLine() == QStringLiteral("Uncommitted changes · branch main"); }));
        screen->again();
        QVERIFY(!screen->startCodeButton()->isActive());
        claude.setHang(false);
    }

    void eachStopEndsItsOwnRun()
    {
        claude.setStdout({});
        claude.setHang(true);
        // An assistant turn on the local agent, as the assistant starts it.
        QList<QJsonObject> assistantEvents;
        bool assistantDone = false;
        // A coroutine made from a lambda without captures: its arguments live in the coroutine's
        // own frame, while captures would belong to the lambda object. The two pointers lead to
        // variables of the test, declared before the task that writes to them.
        const auto pump = [](QCoro::AsyncGenerator<QJsonObject> events, QList<QJsonObject> *out, bool *done) -> QCoro::Task<> {
            // Stopping may end the stream with an exception. It is swallowed so that done is set
            // either way and the wait for it can finish.
            try {
                for (auto it = co_await events.begin(); it != events.end(); co_await ++it)
                    *out << *it;
            } catch (...) {
            }
            *done = true;
        };
        const QString org = qm::providers::appContainer->read(qm::store::orgIdProvider).valueOr(QString());
        auto assistantRun = pump(qm::CliBridge::runClaude("pc", "English", org, "hello", true), &assistantEvents, &assistantDone);
        // The assistant's agent must be running first: it is call 1, and the run started from the
        // page below becomes call 2.
        QVERIFY(until([&] { return claude.calls() == 1 && claude.alive(1); }));

        // An idle fix page that is left does not end it.
        {
            auto *idle = open();
            QCOMPARE(idle->phase(), Phase::setup);
            // Replaces the idle page, which has started no run of its own; leaving it must not
            // reach the assistant's agent.
            fx.show(new QWidget);
            qmtest::settle();
        }
        qmtest::expectNothingFor(200);
        QVERIFY(claude.alive(1) && !assistantDone);

        // A fix run: the assistant's stop ends the assistant's agent only.
        auto *screen = open();
        screen->startToolsButton()->accessiblePress();
        QVERIFY(until([&] { return claude.calls() == 2 && claude.alive(2); }));
        // Ends call 1 alone. The page's run is held apart from the assistant's, so call 2 stays
        // alive and the phase stays running.
        qm::CliBridge::stop();
        QVERIFY(until([&] { return assistantDone; }));
        QVERIFY(!claude.alive(1));
        QTRY_VERIFY(claude.alive(2));
        QVERIFY(claude.alive(2));
        QCOMPARE(screen->phase(), Phase::running);

        // Leaving the page ends its run.
        fx.show(new QWidget);
        // Replacing the page has to end the agent it started; otherwise that agent would go on
        // with no page left to stop it.
        QVERIFY(until([&] { return !claude.alive(2); }));
        claude.setHang(false);
    }

    void missingAgent()
    {
        claude.setPresent(false);
        auto *screen = open();
        QCOMPARE(screen->agentAvailable(), std::optional<bool>(false));
        const QStringList texts = qmtest::textsIn(screen);
        QVERIFY(texts.contains("Claude Code was not found"));
        QVERIFY(texts.contains(kTitle));
        // The buttons are absent, not just inactive, so other code must check them for null, as
        // runToReview does. The issue itself is still shown.
        QVERIFY(!screen->startCodeButton() && !screen->startToolsButton());
    }

    // A row looks the same wherever it stands: the first row and the rows the layout placed
    // before it, and those further down, drawn straight from the face's glyphs.
    void diffRowsAlike_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("dark");
        // Four kinds of line in two looks make eight rows. They cover Turkish letters, symbols,
        // the tinted and coloured kinds and a tab, whose width depends on where it starts.
        for (bool dark : {true, false}) {
            const char *const theme = dark ? "dark" : "light";
            QTest::newRow(qPrintable(QStringLiteral("context, %1").arg(theme)))
                << QStringLiteral("   <p>Satır 12: ürün { } [ ] ~ ` | \\ ^ $ # @ ! ? * & % ğüşıöç ĞÜŞİÖÇ §±×÷ µ ß æ ø å</p>") << dark;
            QTest::newRow(qPrintable(QStringLiteral("added, %1").arg(theme)))
                << QStringLiteral("+  <meta name=\"description\" content=\"Kuzey Ege zeytinyağı, soğuk sıkım\">") << dark;
            QTest::newRow(qPrintable(QStringLiteral("hunk, %1").arg(theme)))
                << QStringLiteral("@@ -1,40 +1,40 @@ <section class=\"urun\">") << dark;
            QTest::newRow(qPrintable(QStringLiteral("with a tab, %1").arg(theme))) << QStringLiteral("-\tfunc main() {\t// eski") << dark;
        }
    }
    void diffRowsAlike()
    {
        QFETCH(QString, line);
        QFETCH(bool, dark);
        fx.useLook(dark);
        // Eight copies of one line, so a difference between two rows can come only from where they
        // stand.
        qm::FileDiff file{"page.html", QStringList(8, line)};
        auto *card = new qm::fix::DiffCard(file);
        fx.show(new qm::ui::AppScreen(QList<QWidget *>{card}), QSize(700, 500));
        QPlainTextEdit *edit = card->linesView();
        QVERIFY(until([&] { return edit->document()->blockCount() == 8 && edit->document()->firstBlock().layout()->lineCount() > 0; }));
        const qm::AppTheme &look = dark ? qm::AppTheme::dark() : qm::AppTheme::light();
        // Waits until the card has the colours of the wanted look; a picture taken during the
        // change could show rows in different shades.
        QVERIFY(until([&] { return qm::ThemeX::th(card).text == look.text && qm::ThemeX::th(card).cyan == look.cyan; }));
        qmtest::settle();
        const QImage shot = edit->viewport()->grab().toImage();
        const int margin = int(edit->document()->documentMargin());
        const int lineHeight = QFontMetrics(edit->font()).lineSpacing();
        const QImage firstRow = shot.copy(0, margin, shot.width(), lineHeight);
        // Guards the comparison below: rows that were all blank would be equal too.
        QSet<QRgb> colours;
        for (int x = 0; x < firstRow.width(); ++x)
            colours.insert(firstRow.pixel(x, lineHeight / 2));
        QVERIFY2(colours.size() > 2, "the first row shows no text");
        // Compares the full width of the row pixel by pixel with the first, so background, colour
        // and the position of each letter must agree.
        for (int row : {1, 4, 7})
            QVERIFY2(shot.copy(0, margin + row * lineHeight, shot.width(), lineHeight) == firstRow,
                     qPrintable(QStringLiteral("row %1").arg(row)));
        // The fixture is shared by the tests, so language and theme go back to what the others
        // expect.
        qmtest::wait(qm::I18n::use(QStringLiteral("en")));
        fx.theme->setMode(qm::AppThemeMode::dark);
    }

    void pictures_data() { qmtest::addLookRows(); }

    void pictures()
    {
        QFETCH(bool, dark);
        const QString dir = qmtest::shotsDir("QM_FIX_SHOTS_DIR");
        QVERIFY(!dir.isEmpty());
        const QString theme = dark ? "dark" : "light";
        fx.useLook(dark);
        // A failed QVERIFY in here leaves just this lambda; the test is marked as failed but goes
        // on to the remaining pictures.
        const auto shoot = [&](FixScreen *screen, const QString &name, int width) {
            const QImage image = qmtest::shootWholePage(fx.root.get(), screen, width);
            QVERIFY(image.save(dir + QStringLiteral("/fix-%1-%2-%3.png").arg(name, theme).arg(width)));
        };
        const QString folder = repo(true);
        link(folder);
        auto *screen = open();
        shoot(screen, "setup", 1360);
        shoot(screen, "setup", 980);

        claude.setEdit("printf '<img src=\"a.png\" alt=\"A\">\\n' > index.html\nprintf 'new page\\n' > new.html\n");
        // No result line and a hang, so the page stays in its running phase with three steps while
        // its picture is taken.
        claude.setStdout(
            {toolLine("Read", folder + "/index.html"), toolLine("Edit", folder + "/index.html"), toolLine("Write", folder + "/new.html")});
        claude.setHang(true);
        screen->startCodeButton()->accessiblePress();
        QVERIFY(until([&] { return screen->steps().size() == 3; }));
        shoot(screen, "running", 1360);
        screen->stop();
        QVERIFY(until([&] { return screen->phase() == Phase::review || screen->phase() == Phase::done; }));
        claude.setHang(false);
        // The stopped run has left its edits in the tree. They must go, or the next page would
        // find uncommitted changes and refuse the code run for the review pictures.
        qmtest::wait(qm::ProjectFix::discard(folder));

        // The same edits again, this time with a result. The heading, list and code marks in the
        // answer show how the page renders Markdown.
        agentEdits(folder, QStringLiteral("## Done\n- **index.html**: added `alt` to the image\n- **new.html**: a new page"));
        screen = open();
        QVERIFY(runToReview(screen));
        shoot(screen, "review", 1360);
        shoot(screen, "review", 980);
        screen->applyButton()->accessiblePress();
        QVERIFY(until([&] { return screen->phase() == Phase::done; }));
        shoot(screen, "done", 1360);
        qmtest::wait(qm::I18n::use(QStringLiteral("en")));
        fx.theme->setMode(qm::AppThemeMode::dark);
    }
};

QM_TEST_MAIN(FixScreenTest)
#include "fix_screen_test.moc"
