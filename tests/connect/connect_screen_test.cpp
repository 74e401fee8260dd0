// The connect page against real files in a private home, a fake Claude Code command and
// the stand-in: first and later visits, the cards of missing tools, the Node.js hint, the
// toasts of each outcome, one tool at a time, a page closed mid-change, and pictures of
// the page in both themes (QM_CONNECT_SHOTS_DIR).
#include "test_main.h"
#include "core/prefs.h"
#include "desktop/ai_connect.h"
#include "fake_claude.h"
#include "features/connect/client_card.h"
#include "features/connect/connect_screen.h"
#include "file_size_limit.h"
#include "screen_fixture.h"
#include "ui/layout/skeleton.h"
#include "ui/primitives/app_button.h"
#include <QScopeGuard>
#include <QScrollArea>
#include <QSettings>

using qm::AiClientId;
using qm::AiConnect;
using qm::AiStatus;
using qm::ConnectScreen;
using qm::connect::ClientCard;

namespace {

using namespace std::chrono_literals;

// Lets pending events run first, then keeps only the cards that would be seen if the window were
// shown. Visibility is asked relative to the window, so this also works on a page not yet on
// screen. Look cards up again after a change instead of keeping old pointers.
QList<ClientCard *> cardsOf(const QWidget *screen)
{
    qmtest::settle();
    QList<ClientCard *> out;
    for (ClientCard *c : screen->findChildren<ClientCard *>())
        if (c->isVisibleTo(screen->window()))
            out << c;
    return out;
}

// Null when no visible card has this id, for example before the first scan has ended.
ClientCard *cardOf(const QWidget *screen, AiClientId id)
{
    for (ClientCard *c : cardsOf(screen))
        if (c->state().id == id)
            return c;
    return nullptr;
}

// A failed check leaves this helper only: the test is marked as failed, but the lines after the
// call still run.
void press(ClientCard *card)
{
    QVERIFY(card && card->button());
    QVERIFY(card->button()->isActive());
    card->button()->accessiblePress();
}

} // namespace

// The tests share one process, so the last scan kept by AiConnect, the language and the theme
// outlive each of them. The home folder does not: init makes a new one. Qt Test runs the slots in
// the order they are declared, and the first two tests rely on that.
class ConnectScreenTest : public QObject {
    Q_OBJECT
    qmtest::ScreenFixture fx;
    qmtest::FakeClaude claude;
    // Holds the preferences file and every test's home. It is declared before home, so it is
    // destroyed after it.
    QTemporaryDir scratch;
    // A pointer, because a QTemporaryDir keeps one path for life and each test needs another
    // folder.
    std::unique_ptr<QTemporaryDir> home;

    // Usable only once init has made the home.
    QString config() const { return home->filePath(QStringLiteral(".config")); }

    // Returns without waiting for the scan, because the first-visit test has to see the page
    // before its cards exist. Others call waitForCards next.
    ConnectScreen *open()
    {
        auto *screen = fx.show(new ConnectScreen, {1100, 860});
        return screen;
    }

    // Until the page shows the scan that was running when it opened (or was started by it).
    void waitForCards(ConnectScreen *screen, bool busyless = true)
    {
        // Three conditions: scan results exist, all four cards are visible and, unless the caller
        // opts out, no tool is being changed. Pressing a button before the last one holds could
        // meet an inactive button.
        QVERIFY(qmtest::spinUntil([&] { return screen->states() && cardsOf(screen).size() == 4 && (!busyless || !screen->busyTool()); },
                                  10000));
        QCOMPARE(cardsOf(screen).size(), 4);
    }

    // Until a toast shows and the page has scanned again.
    QString nextToast(ConnectScreen *screen)
    {
        // The text is taken first and the animations are waited for afterwards, so a toast that
        // fades in the meantime is not missed.
        const QString toast = qmtest::nextToast([screen] { return !screen->busyTool(); });
        QM_WAIT_OR_FAIL([screen] { return qmtest::animationsDone(screen); }, 5000);
        return toast;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        fx.start(QStringLiteral("en"));
        // Keeps preferences in the scratch folder, so the run neither reads nor changes those of
        // the person running it.
        qm::Prefs::initWith(std::make_unique<QSettings>(scratch.filePath("prefs.ini"), QSettings::IniFormat));
        claude.install();
    }

    // Builds a machine where Claude Code, Claude Desktop and VS Code are present and npx works.
    // Tests switch single parts off before they open the page, since the scan reads this state.
    void init()
    {
        fx.reset();
        claude.reset();
        claude.setPresent(true);
        claude.setNpx(true);
        // QTemporaryDir replaces the XXXXXX with random letters. Assigning the new folder destroys
        // the previous one, so no configuration passes from one test to the next.
        home = std::make_unique<QTemporaryDir>(scratch.filePath("home-XXXXXX"));
        // The environment belongs to the process and is inherited by the commands it starts, so
        // the page and the fake command work in the same home.
        qputenv("HOME", home->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config().toUtf8());
        // An existing folder is what makes a tool count as installed. Claude Desktop and VS Code
        // get theirs; Cursor's is left out, so its card shows the missing state.
        QDir().mkpath(config() + "/Claude");
        QDir().mkpath(config() + "/Code/User");
        fx.signIn(QStringLiteral("demo@quillmor.example"), QStringLiteral("demo-pass-2026"));
    }

    // Runs first: nothing has been scanned in this run yet.
    void firstVisitWaitsForTheScan()
    {
        // A scan left by an earlier test would make the page skip the state examined here, so this
        // test must stay first.
        QVERIFY(!AiConnect::lastScan());
        auto *screen = open();
        qmtest::settle();
        // The scan may end while events are being processed, so two states are right: all four
        // cards, or four placeholders and no card. Anything between them fails.
        QVERIFY(!screen->states() || cardsOf(screen).size() == 4);
        if (!screen->states()) {
            QCOMPARE(screen->findChildren<qm::ui::Skeleton *>().size(), 4);
            QVERIFY(cardsOf(screen).isEmpty());
        }
        waitForCards(screen);
        // The placeholders may be deleted or just hidden. The empty check comes first because
        // first() needs an element.
        QVERIFY(screen->findChildren<qm::ui::Skeleton *>().isEmpty()
                || !screen->findChildren<qm::ui::Skeleton *>().first()->isVisibleTo(screen));
    }

    // Needs the scan made by the test before it, so it cannot be run alone.
    void laterVisitShowsTheLastScanAtOnce()
    {
        QVERIFY(AiConnect::lastScan());
        auto *screen = new ConnectScreen;
        // Asked before the page is shown and before any event runs, so the states must already be
        // set by the constructor.
        QVERIFY(screen->states());
        QCOMPARE(cardsOf(screen).size(), 4);
        fx.show(screen, {1100, 860});
        waitForCards(screen);
    }

    void cardsShowEachState()
    {
        claude.setNpx(false);
        auto *screen = open();
        waitForCards(screen);
        const QStringList texts = qmtest::textsIn(screen);
        // Cursor's folder is missing: a hint to install it, no button.
        ClientCard *cursor = cardOf(screen, AiClientId::cursor);
        QVERIFY(cursor && !cursor->button());
        QVERIFY(qmtest::textsIn(cursor).contains(QStringLiteral("Install the app first")));
        // Claude Desktop without Node.js: the hint, and the button still there.
        ClientCard *desktop = cardOf(screen, AiClientId::claudeDesktop);
        QVERIFY(desktop && desktop->button());
        QVERIFY(qmtest::textsIn(desktop).contains(QStringLiteral("Needs Node.js: install it so that npx is available, then connect.")));
        // npx is missing for the whole machine, yet only the tool that needs it may show the hint.
        QVERIFY(!qmtest::textsIn(cardOf(screen, AiClientId::vscode))
                     .contains(QStringLiteral("Needs Node.js: install it so that npx is available, then connect.")));
        QCOMPARE(cardOf(screen, AiClientId::vscode)->button()->label(), QStringLiteral("Connect"));
        QVERIFY(texts.contains(QStringLiteral("Use Quillmor in your AI tools")));
    }

    // A full round trip on VS Code, where the second half starts from the file written by the
    // first.
    void connectAndDisconnect()
    {
        auto *screen = open();
        waitForCards(screen);
        press(cardOf(screen, AiClientId::vscode));
        QCOMPARE(nextToast(screen), QStringLiteral("Quillmor is connected to VS Code. Restart VS Code to load it."));
        waitForCards(screen);
        // Looked up again after the new scan, so that the state read is the current one.
        ClientCard *vscode = cardOf(screen, AiClientId::vscode);
        QCOMPARE(vscode->state().status, AiStatus::connected);
        QCOMPARE(vscode->button()->label(), QStringLiteral("Disconnect"));
        QCOMPARE(vscode->button()->variant(), qm::ui::ButtonVariant::secondary);

        // Without this the toast of the connection could be taken for that of the removal.
        qm::Toast::clearAll();
        press(vscode);
        QCOMPARE(nextToast(screen), QStringLiteral("Quillmor was removed from VS Code."));
        waitForCards(screen);
        QCOMPARE(cardOf(screen, AiClientId::vscode)->state().status, AiStatus::notConnected);
    }

    // The first column names the fault to set up. A toast beginning with @ is a placeholder: its
    // text contains the file's path, which is known only once init has made the home for that row.
    void failures_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no Node.js") << "noNpx"
                                    << "Node.js (npx) was not found. Install Node.js and try again.";
        QTest::newRow("plan required") << "plan"
                                       << "Connecting AI tools needs a plan with API access.";
        QTest::newRow("file with comments") << "comments"
                                            << "@badJson";
        QTest::newRow("full disk") << "fullDisk"
                                   << "@fullDisk";
    }

    void failures()
    {
        QFETCH(QString, setup);
        QFETCH(QString, toast);
        const QString file = config() + "/Claude/claude_desktop_config.json";
        if (setup == QLatin1String("noNpx"))
            claude.setNpx(false);
        if (setup == QLatin1String("plan"))
            fx.service.server->script(
                qm::standin::Script::answer("desktop/mcp-key", 402, QJsonObject{{"error", "plan_required"}, {"message", "Upgrade."}}));
        // A comment makes the text invalid JSON. The other text is valid and holds a server of the
        // user's own, which must survive the failure.
        const QByteArray users = setup == QLatin1String("comments") ? "{\n  // mine\n}\n" : "{\"mcpServers\": {\"notes\": {}}}\n";
        // The other two rows fail without any configuration file, so none is made for them.
        if (setup == QLatin1String("comments") || setup == QLatin1String("fullDisk")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(users);
        }
        auto *screen = open();
        waitForCards(screen);
        // The limit of zero bytes begins only after the user's file is written and the page has
        // scanned, as it would break other writes too. The optional lets it end before the file is
        // read back.
        std::optional<qmtest::FileSizeLimit> full;
        if (setup == QLatin1String("fullDisk"))
            full.emplace(0);
        press(cardOf(screen, AiClientId::claudeDesktop));
        // On a full disk the backup is the step that fails. It comes before the configuration is
        // written, so the user's file is still whole.
        const QString expected = toast == QLatin1String("@badJson")
            ? QStringLiteral("This file is not plain JSON, so it was left untouched: ") + file
            : toast == QLatin1String("@fullDisk")
            ? QStringLiteral("The configuration could not be saved. cannot back up ") + file + QStringLiteral(": File too large")
            : toast;
        QCOMPARE(nextToast(screen), expected);
        full.reset();
        if (setup == QLatin1String("fullDisk")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Compared byte for byte: neither cut short nor rewritten.
            QCOMPARE(f.readAll(), users);
        }
        waitForCards(screen);
        // A failure must not lock the card; the user can put the cause right and press again.
        QVERIFY(cardOf(screen, AiClientId::claudeDesktop)->button()->isActive());
    }

    void oneToolAtATime()
    {
        // Short only here: a loaded machine makes the other commands slow too.
        AiConnect::setCommandLimitForTesting(1500ms);
        // Runs on every way out, including a failed check, so the short limit does not reach later
        // tests.
        const auto restore = qScopeGuard([] { AiConnect::setCommandLimitForTesting({}); });
        claude.setHang(true);
        auto *screen = open();
        waitForCards(screen);
        press(cardOf(screen, AiClientId::claudeCode));
        qmtest::settle();
        QCOMPARE(screen->busyTool(), std::optional(AiClientId::claudeCode));
        // The pressed button shows that it is busy, while the others are merely inactive. Cursor
        // is not asked, since its card has no button here.
        QVERIFY(cardOf(screen, AiClientId::claudeCode)->button()->isBusy());
        QVERIFY(!cardOf(screen, AiClientId::claudeDesktop)->button()->isActive());
        QVERIFY(!cardOf(screen, AiClientId::vscode)->button()->isActive());
        // The command runs out of time: its error, and every button back.
        QCOMPARE(nextToast(screen), QStringLiteral("The Claude Code command failed."));
        waitForCards(screen);
        // Cards without a button, such as Cursor's, are let through.
        for (ClientCard *c : cardsOf(screen))
            QVERIFY(!c->button() || c->button()->isActive());
    }

    // The change belongs to the program and not to the page: it has to finish and report even when
    // the page that started it is gone.
    void pageClosedMidChange()
    {
        // The pause keeps the command running long enough for the page to be deleted in the middle
        // of it.
        claude.setPause("0.5");
        auto *screen = open();
        waitForCards(screen);
        press(cardOf(screen, AiClientId::claudeCode));
        delete screen;
        // Watches the toasts directly, because the nextToast helper of this class would read the
        // deleted page.
        QVERIFY(qmtest::spinUntil([] { return !qmtest::toastTexts().isEmpty(); }, 10000));
        QCOMPARE(qmtest::toastTexts().value(0), QStringLiteral("Quillmor is registered in Claude Code and its skill is installed."));
        // The file is waited for separately, so the test does not assume that it exists by the
        // time the toast appears.
        QTRY_VERIFY(QFileInfo::exists(AiConnect::skillPath()));
        QVERIFY(QFileInfo::exists(AiConnect::skillPath()));
    }

    // The keys the page builds at run time, in both languages.
    void keyFamilies()
    {
        // A misspelt or forgotten key would show up only when its card or error is displayed. Two
        // keys for each of four tools, five errors and three states make 16, each looked up in
        // both languages.
        QStringList keys;
        for (AiClientId id : {AiClientId::claudeDesktop, AiClientId::claudeCode, AiClientId::cursor, AiClientId::vscode})
            keys << "connect.clients." + qm::aiClientName(id) + ".name"
                 << "connect.clients." + qm::aiClientName(id) + ".desc";
        for (const char *code : {"noNode", "api", "cli", "io", "badJson"})
            keys << QStringLiteral("connect.errors.") + QLatin1String(code);
        for (const char *status : {"connected", "notConnected", "notInstalled"})
            keys << QStringLiteral("connect.status.") + QLatin1String(status);
        // English comes last, so it is the language left active for the tests that follow.
        for (const QString &language : {QStringLiteral("tr"), QStringLiteral("en")}) {
            qmtest::wait(qm::I18n::use(language));
            // tr gives back the key itself when there is no text for it, so an equal result means
            // a missing translation.
            for (const QString &key : keys)
                QVERIFY2(qm::i18n::tr(key) != key, qPrintable(language + ": " + key));
        }
    }

    void pictures_data() { qmtest::addLookRows(); }

    void pictures()
    {
        QFETCH(bool, dark);
        const QString dir = qmtest::shotsDir("QM_CONNECT_SHOTS_DIR");
        QVERIFY(!dir.isEmpty());
        fx.useLook(dark);
        // With npx missing, VS Code already connected and Cursor not installed, one picture shows
        // several kinds of card.
        claude.setNpx(false);
        QFile f(config() + "/Code/User/mcp.json");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"servers\": {\"quillmor\": {\"type\": \"http\"}}}");
        // Closing writes the buffered text to disk before the page scans it.
        f.close();
        auto *screen = open();
        waitForCards(screen);
        fx.root->resize(1100, 900);
        // A picture taken during an animation would differ from run to run.
        QTRY_VERIFY_WITH_TIMEOUT(qmtest::animationsDone(fx.root.get()), 10000);
        const QImage image = fx.root->grab().toImage();
        QVERIFY(image.save(dir + QStringLiteral("/connect-%1.png").arg(dark ? "dark" : "light")));
        // And at a narrow window.
        fx.root->resize(640, 1100);
        QTRY_VERIFY_WITH_TIMEOUT(qmtest::animationsDone(fx.root.get()), 10000);
        QVERIFY(fx.root->grab().toImage().save(dir + QStringLiteral("/connect-%1-narrow.png").arg(dark ? "dark" : "light")));
        // Language and theme are shared by the whole run, so both are put back for the next row.
        qmtest::wait(qm::I18n::use(QStringLiteral("en")));
        fx.theme->setMode(qm::AppThemeMode::dark);
    }
};

QM_TEST_MAIN(ConnectScreenTest)
#include "connect_screen_test.moc"
