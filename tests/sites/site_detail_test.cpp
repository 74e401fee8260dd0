// The site page against the stand-in: the crawl action and the refetch loop that follows a
// running crawl, the share text, the monitor line, and the source-folder card on real git.
#include "test_main.h"
#include "core/prefs.h"
#include "features/shared/site_share.h"
#include "features/sites/site_body.h"
#include "features/sites/site_detail_screen.h"
#include "features/sites/source_folder_card.h"
#include "git_run.h"
#include "screen_fixture.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QQueue>
#include <QSettings>
#include <QTemporaryDir>

using namespace std::chrono_literals;
using qm::SiteDetailScreen;
using qm::sites::SourceFolderCard;
using qm::standin::Script;

using namespace qmtest;

namespace {

// An undefined argument leaves its key out altogether, which is how the rows build a site without
// a status or a figure. For example ("down", undefined, 0) gives an `uptime` object holding only
// `status`, next to a `pass` count of 0.
QJsonObject withUptime(QJsonValue status, QJsonValue uptime30d, qint64 indexed)
{
    QJsonObject up;
    if (!status.isUndefined())
        up.insert("status", status);
    if (!uptime30d.isUndefined())
        up.insert("uptime30d", uptime30d);
    return {{"uptime", up}, {"index", QJsonObject{{"counts", QJsonObject{{"pass", indexed}}}}}};
}

} // namespace

class SiteDetailTest : public QObject {
    Q_OBJECT

    qmtest::ScreenFixture fx;
    // Holds the git configuration, the preferences file and every folder the tests link; it is
    // removed together with the test object.
    QTemporaryDir tmp;
    QQueue<QVariant> picks; // what the folder picker answers, in order
    // Replaced as a whole by each picker call, so it describes the latest call only.
    QVariantMap lastPickArgs;
    QStringList shared;

    // The share button serves as the sign that the page is built; only then can callers look up
    // the card and the other buttons.
    SiteDetailScreen *openSite(const QString &id)
    {
        auto *screen = fx.show(new SiteDetailScreen(id));
        QM_WAIT_OR_FAIL([&] { return buttonLabelled(screen, QStringLiteral("Share report")) != nullptr; }, 5000);
        return screen;
    }

    // Each page has a card of its own, so a card pointer has to be looked up again after every
    // `openSite`.
    SourceFolderCard *cardOf(const QWidget *screen) { return screen->findChild<SourceFolderCard *>(); }

    // `gitState()` stays empty until an inspection has answered, and it runs git as a separate
    // process, hence the generous limit. A failing check here returns from this helper only: the
    // calling test goes on to its next line.
    void waitInspected(SourceFolderCard *card)
    {
        QVERIFY(qmtest::spinUntil([card] { return card->gitState().has_value(); }, 10000));
        QVERIFY(card->gitState());
    }

    // A working tree with one commit and nothing uncommitted. The branch is named explicitly
    // because the status texts contain it, and the commit needs the identity that `initTestCase`
    // puts in the git configuration.
    QString repo(const QString &name)
    {
        const QString dir = tmp.filePath(name);
        QDir().mkpath(dir);
        gitOk(dir, {"init", "-q", "-b", "main"});
        writeFile(dir + "/index.html", "<h1>Merhaba</h1>\n");
        gitOk(dir, {"add", "-A"});
        gitOk(dir, {"commit", "-q", "-m", "first"});
        return dir;
    }

private Q_SLOTS:
    // The git variables are set before the first git process starts, since child processes inherit
    // the environment as it is at their start.
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        writeFile(tmp.filePath("gitconfig"), "[user]\n\tname = Test\n\temail = t@example.com\n[init]\n\tdefaultBranch = main\n");
        // Git reads this file in place of the user's own, and the next line shuts out the
        // system-wide one, so settings of the computer cannot change a result.
        qputenv("GIT_CONFIG_GLOBAL", tmp.filePath("gitconfig").toLocal8Bit());
        qputenv("GIT_CONFIG_NOSYSTEM", "1");
        // The temporary folder may lie inside a checkout (the build tree): git must not find it.
        qputenv("GIT_CEILING_DIRECTORIES", tmp.path().toLocal8Bit());
        // Linked folders are stored as preferences: with a file of its own the test leaves the
        // user's real settings alone.
        qm::Prefs::initWith(std::make_unique<QSettings>(tmp.filePath("prefs.ini"), QSettings::IniFormat));
        fx.start();
        // An empty queue answers with an invalid value, which stands for a cancelled picker. A
        // test that wants a folder chosen must therefore enqueue it before it presses the button.
        fx.handle("quillmor/folder_picker", [this](const QString &, const QVariant &args) {
            lastPickArgs = args.toMap();
            return picks.isEmpty() ? QVariant() : picks.dequeue();
        });
        // The answer "copied" is what leads to the clipboard message that `shareText` waits for.
        fx.handle("quillmor/share", [this](const QString &, const QVariant &args) {
            shared << args.toMap().value("text").toString();
            return QVariant(QVariantMap{{"status", "copied"}});
        });
    }

    // Runs before every data row too: `shareText` compares the whole `shared` list, so a text left
    // from the row before would fail it.
    void init()
    {
        fx.reset();
        fx.signIn(kEmail, kPassword);
        shared.clear();
        picks.clear();
    }
    // An inspection a test left behind (superseded, or of a page already closed) ends with
    // its git: none is left waiting when the program ends.
    void cleanup()
    {
        QVERIFY(qmtest::spinUntil([] { return qmtest::childProcesses() == 0; }, 20000));
    }

    // The crawl button posts once, says so, and the page follows the crawl through the site
    // cell's refetches until the service stops reporting it.
    void crawlFollowsTheRunningCrawl()
    {
        // A short refetch interval keeps the test quick and gives the silent wait at its end a
        // meaning: 700 ms would hold five more refetches of 120 ms.
        fx.service.useClient({.siteRefetch = 120ms});
        const QString site = QStringLiteral("5e1a00000005");
        auto *screen = openSite(site);
        auto *card = cardOf(screen);
        QVERIFY(card);
        auto *crawl = buttonLabelled(screen, QStringLiteral("Crawl now"));
        QVERIFY(crawl && crawl->isActive());
        // Opening the page has already read the site, so the reads of the loop are counted from
        // here.
        const auto readsBefore = fx.service.requests("sites/" + site, "GET").size();

        crawl->accessiblePress();
        // Checked before any event is processed: the press itself must set the busy state. The
        // button is looked up anew each time, as a rebuild of the page may replace it.
        QVERIFY(buttonLabelled(screen, QStringLiteral("Crawl now"))->isBusy());
        QVERIFY(qmtest::spinUntil([&] { return qmtest::toastTexts().contains(QStringLiteral("Crawl queued")); }, 5000));

        const auto posts = fx.service.requests("sites/" + site + "/crawl", "POST");
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts[0].json(), QJsonObject());

        // The refetched site reports the crawl: the button is disabled and the badge shows.
        QVERIFY(qmtest::spinUntil(
            [&] {
                // Not busy and yet not active: the post is over and the button is held by the
                // crawl that the site reports. Without the busy check the wait could end on the
                // post alone.
                auto *b = buttonLabelled(screen, QStringLiteral("Crawl now"));
                return b && !b->isBusy() && !b->isActive();
            },
            5000));
        // The text is compared up to the number only, because the page count depends on how far
        // the crawl has come.
        QVERIFY(badgeTexts(screen).join('|').contains(QStringLiteral("Crawling · pages so far: ")));

        // The stand-in finishes the crawl after three reads; then the refetching stops.
        QVERIFY(qmtest::spinUntil(
            [&] {
                auto *b = buttonLabelled(screen, QStringLiteral("Crawl now"));
                return b && b->isActive();
            },
            8000));
        const auto readsWhenDone = fx.service.requests("sites/" + site, "GET").size();
        QVERIFY2(readsWhenDone - readsBefore >= 3, qPrintable(QString::number(readsWhenDone - readsBefore)));
        // Long enough for a loop still running to show itself as a further read.
        qmtest::expectNothingFor(700);
        QCOMPARE(fx.service.requests("sites/" + site, "GET").size(), readsWhenDone);
        // The card with its inspection lived through every rebuild of the page.
        QCOMPARE(cardOf(screen), card);
        QCOMPARE(fx.service.requests("sites/" + site + "/crawl", "POST").size(), 1);
    }

    // A refused crawl shows the service's own message, gives the button back and causes no new
    // read of the site, since nothing has changed there.
    void failedCrawlInvalidatesNothing()
    {
        const QString site = QStringLiteral("5e1a00000002");
        auto *screen = openSite(site);
        fx.service.server->script(Script::answer("sites/" + site + "/crawl", 409,
                                                 QJsonObject{{"error", "crawl_running"}, {"message", "A crawl is already running."}})
                                      .onMethod("POST"));
        const auto reads = fx.service.requests("sites/" + site, "GET").size();
        // Waiting for the action itself means the toast and the busy state can be checked right
        // after it.
        qmtest::wait(screen->crawl());
        QCOMPARE(qmtest::toastTexts(), QStringList{QStringLiteral("A crawl is already running.")});
        QVERIFY(!screen->busyAction());
        QVERIFY(!buttonLabelled(screen, QStringLiteral("Crawl now"))->isBusy());
        // Gives a refetch that comes late the time to arrive before the reads are compared.
        qmtest::expectNothingFor(200);
        QCOMPARE(fx.service.requests("sites/" + site, "GET").size(), reads);
    }

    void shareText_data()
    {
        QTest::addColumn<QString>("site");
        // Undefined and an empty array are different cases: the first scripts nothing, the second
        // makes the service answer with no reports.
        QTest::addColumn<QJsonValue>("reports"); // undefined: the stand-in's own
        QTest::addColumn<QString>("sharedText"); // empty: nothing shared
        QTest::addColumn<bool>("early");         // tapped while the reports are still on their way
        QTest::newRow("the site's own report") << "5e1a00000001" << QJsonValue(QJsonValue::Undefined)
                                               << QStringLiteral("Çağrı Ödeme Şirketi · weekly · https://app.quillmor.example/r/ana2")
                                               << false;
        QTest::newRow("tapped before the reports are in")
            << "5e1a00000001" << QJsonValue(QJsonValue::Undefined)
            << QStringLiteral("Çağrı Ödeme Şirketi · weekly · https://app.quillmor.example/r/ana2") << true;
        QTest::newRow("else the organisation's")
            << "5e1a00000005" << QJsonValue(QJsonValue::Undefined)
            << QStringLiteral("Portfolio report · November · https://app.quillmor.example/r/ana1") << false;
        // The only report carries the id of another site, so it must not be offered as a
        // substitute.
        QTest::newRow("only other sites' reports")
            << "5e1a00000005"
            << QJsonValue(QJsonArray{QJsonObject{{"siteId", "5e1a00000001"}, {"title", "x"}, {"url", "https://r.example/1"}}}) << QString()
            << false;
        QTest::newRow("no reports at all") << "5e1a00000005" << QJsonValue(QJsonArray{}) << QString() << false;
    }

    // Each row ends in a toast, whether a text was shared or not. The early rows press while the
    // answer is held back, the others once the reports are loaded.
    void shareText()
    {
        QFETCH(QString, site);
        QFETCH(QJsonValue, reports);
        QFETCH(QString, sharedText);
        QFETCH(bool, early);
        // The script has to be in place before the page opens, because the page asks for the
        // reports by itself. Invalidating drops the answer an earlier row may have left in the
        // container.
        if (!reports.isUndefined()) {
            fx.service.server->script(Script::answer("reports", 200, QJsonObject{{"ok", true}, {"data", reports}}).repeat(0));
            qm::providers::appContainer->invalidate(qm::providers::reportsProvider);
        }
        if (early) {
            // The reports on their way: the tap waits for their answer.
            fx.service.server->script(Script::heldBack("reports").repeat(0));
            qm::providers::appContainer->invalidate(qm::providers::reportsProvider);
        }
        auto *screen = openSite(site);
        if (early) {
            // The request must have reached the server before the press, so that the tap falls
            // between question and answer.
            QTRY_VERIFY(!fx.service.requests("reports", "GET").isEmpty());
            buttonLabelled(screen, QStringLiteral("Share report"))->accessiblePress();
            // No toast may appear yet: "no report" would be a wrong answer while the reports are
            // still unknown.
            qmtest::expectNothingFor(100);
            QVERIFY2(qmtest::toastTexts().isEmpty(), qPrintable(qmtest::toastTexts().join(QLatin1Char('|'))));
            // The script goes before the held answer is released, so that a further read is not
            // held back in its turn.
            fx.service.server->clearScripts();
            fx.service.server->releaseHeld();
        } else {
            // The page loads the reports ahead of the tap.
            QVERIFY(qmtest::spinUntil(
                [] {
                    // Both conditions count: during a reload a value from before can still be
                    // present.
                    const auto v = qm::providers::appContainer->read(qm::providers::reportsProvider);
                    return v.hasValue() && !v.isLoading();
                },
                5000));
            buttonLabelled(screen, QStringLiteral("Share report"))->accessiblePress();
        }
        // The toast comes last in both outcomes, so `shared` is final once it shows.
        QTRY_VERIFY(!qmtest::toastTexts().isEmpty());
        if (sharedText.isEmpty()) {
            QCOMPARE(shared, QStringList{});
            QCOMPARE(qmtest::toastTexts(), QStringList{QStringLiteral("There is no report to share yet")});
        } else {
            QCOMPARE(shared, QStringList{sharedText});
            // The platform put it on the clipboard: the user is told so.
            QCOMPARE(qmtest::toastTexts(), QStringList{QStringLiteral("Copied to the clipboard")});
        }
        fx.service.server->clearScripts();
    }

    void monitorLine_data()
    {
        QTest::addColumn<QJsonObject>("site");
        QTest::addColumn<QString>("line");
        // The figure is a fraction: 0.99874 is 99.874 percent, shown as 99.87 with a point
        // whatever the locale.
        QTest::newRow("two decimals, not rounded by the locale")
            << withUptime("up", 0.99874, 41) << QStringLiteral("Up · 99.87% · Indexed pages: 41");
        // A missing figure becomes a dash, while a count of zero is still printed as a number.
        QTest::newRow("no uptime figure") << withUptime("down", QJsonValue::Undefined, 0) << QStringLiteral("Down · — · Indexed pages: 0");
        QTest::newRow("no status") << withUptime(QJsonValue::Undefined, 1, 3) << QStringLiteral("Unknown · 100.00% · Indexed pages: 3");
        // Known states get a label, as "up" becomes "Up"; others pass through unchanged, lower
        // case included.
        QTest::newRow("unknown status as sent") << withUptime("paused", 0.5, 3) << QStringLiteral("paused · 50.00% · Indexed pages: 3");
    }

    void monitorLine()
    {
        QFETCH(QJsonObject, site);
        QFETCH(QString, line);
        QCOMPARE(qm::sites::monitorLine(site), line);
    }

    // Link, inspect, change, cancel, unlink: what the card shows at each step.
    void sourceFolderCard()
    {
        const QString site = QStringLiteral("5e1a00000009");
        auto *screen = openSite(site);
        auto *card = cardOf(screen);
        QVERIFY(card);
        QVERIFY(!card->folder());
        QVERIFY(qmtest::showsText(
            card, QStringLiteral("Link the site's git working folder to fix issues on this computer with the local agent.")));
        QVERIFY(buttonLabelled(card, QStringLiteral("Choose folder")));

        const QString tree = repo("gokturk");
        picks.enqueue(tree);
        buttonLabelled(card, QStringLiteral("Choose folder"))->accessiblePress();
        QVERIFY(qmtest::spinUntil([&] { return card->folder().has_value(); }, 5000));
        QCOMPARE(lastPickArgs.value("confirmButtonText").toString(), QStringLiteral("Use this folder"));
        // Nothing is linked yet, so the picker gets no folder to start in; `value` on a missing
        // key is null as well.
        QVERIFY(lastPickArgs.value("initialDirectory").isNull());
        // The path is stored under the site's id, which is how the pages opened below find it
        // again.
        QCOMPARE(qm::Prefs::get("qm.desktop.siteDir." + site), std::optional<QString>(tree));
        waitInspected(card);
        QCOMPARE(card->statusText(), QStringLiteral("Ready · branch main"));
        QVERIFY(buttonLabelled(card, QStringLiteral("Change")) && buttonLabelled(card, QStringLiteral("Unlink")));

        // A change outside the app shows at the next inspection: a fresh page.
        writeFile(tree + "/index.html", "<h1>Değişti</h1>\n");
        // `index.html` was committed by `repo`, so the rewritten file counts as an uncommitted
        // change. The new card takes its folder from the preferences.
        screen = openSite(site);
        card = cardOf(screen);
        QCOMPARE(*card->folder(), tree);
        waitInspected(card);
        QCOMPARE(card->statusText(), QStringLiteral("Uncommitted changes · branch main"));

        // Cancelling the picker keeps the folder and its state; a change starts in the folder.
        buttonLabelled(card, QStringLiteral("Change"))->accessiblePress();
        // `picks` is empty here, so this call is answered as cancelled; the key shows that the
        // picker has been asked again.
        QTRY_VERIFY(lastPickArgs.contains("initialDirectory"));
        QCOMPARE(lastPickArgs.value("initialDirectory").toString(), tree);
        QCOMPARE(*card->folder(), tree);
        QCOMPARE(card->statusText(), QStringLiteral("Uncommitted changes · branch main"));

        // A deleted folder stays linked and says so.
        QVERIFY(QDir(tree).removeRecursively());
        screen = openSite(site);
        card = cardOf(screen);
        // A missing folder also yields a state, so the wait ends here as it does for a real tree.
        waitInspected(card);
        QCOMPARE(card->statusText(), QStringLiteral("The folder no longer exists"));

        buttonLabelled(card, QStringLiteral("Unlink"))->accessiblePress();
        QVERIFY(qmtest::spinUntil([&] { return !card->folder().has_value(); }, 5000));
        // Unlinking removes the entry itself rather than storing an empty path.
        QCOMPARE(qm::Prefs::get("qm.desktop.siteDir." + site), std::nullopt);
        QVERIFY(buttonLabelled(card, QStringLiteral("Choose folder")));
        screen = openSite(site);
        QVERIFY(!cardOf(screen)->folder());
    }

    void plainFolderIsNoWorkingTree()
    {
        const QString plain = tmp.filePath("plain");
        QDir().mkpath(plain);
        // Links the folder without the picker, before the page opens, so the card starts out
        // linked and inspects at once. The ceiling set in `initTestCase` matters here: without it
        // git could find a checkout around the temporary folder.
        qmtest::wait(qm::ProjectFix::setDir("5e1a00000002", plain));
        auto *card = cardOf(openSite("5e1a00000002"));
        waitInspected(card);
        QCOMPARE(card->statusText(), QStringLiteral("This folder is not a git working tree"));
    }

    // A pick while an earlier inspection still runs: the folder linked last wins, even when
    // the earlier inspection ends after it.
    void folderLinkedLastWins()
    {
        const QString slow = repo("slow");
        // Git runs this program when it looks for changed files, so every inspection of this tree
        // takes at least a second. It is configured after the commit and in this repository alone,
        // which leaves all other git calls fast.
        writeFile(tmp.filePath("slow-monitor.sh"), "#!/bin/sh\nsleep 1\nexit 1\n");
        QFile::setPermissions(tmp.filePath("slow-monitor.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        gitOk(slow, {"config", "core.fsmonitor", tmp.filePath("slow-monitor.sh")});
        const QString plain = tmp.filePath("plain-last");
        QDir().mkpath(plain);

        auto *card = cardOf(openSite("5e1a00000004"));
        picks.enqueue(slow);
        // The wait ends when the folder is linked, not when it is inspected, so the second pick
        // overlaps the first inspection.
        qmtest::wait(card->pick()); // its inspection starts and takes a second
        picks.enqueue(plain);
        qmtest::wait(card->pick());
        waitInspected(card);
        QCOMPARE(card->statusText(), QStringLiteral("This folder is not a git working tree"));
        // Checking again after the slow git has ended is the point of the test: a late result
        // wrongly accepted would replace the text with one naming branch main.
        QVERIFY(qmtest::spinUntil([] { return qmtest::childProcesses() == 0; }, 10000)); // the slow inspection has ended meanwhile
        QCOMPARE(*card->folder(), plain);
        QCOMPARE(card->statusText(), QStringLiteral("This folder is not a git working tree"));
    }
};

QM_TEST_MAIN(SiteDetailTest)
#include "site_detail_test.moc"
