/*
 * Checks how links become in-app paths and routes, how routes are built, and how pages and web
 * addresses are opened. A real engine is created once, and a handler on its launcher channel
 * stands in for the platform, logging requests into a shared record that is reset before each
 * test. The table-driven tests feed rows to a method of the same name without the _data suffix.
 * Opening tests compare that log, or a navigator log, with the expected calls, so they prove what
 * was not attempted as well as what was.
 */
#include "test_main.h"
#include "core/engine_context.h"
#include "core/env.h"
#include "core/links.h"
#include "core/navigation.h"
#include "task_wait.h"
#include <engine/channel_error.h>
#include <engine/engine.h>
#include <engine/messenger.h>
#include <QtTest>

using namespace qm;

namespace {

const QString kDash = QStringLiteral("app.quillmor.example");

// The platform end of the URL-launching channel: records each request and answers as told.
struct Launcher {
    QStringList calls; // "mode url"
    // The two failure flags make the matching mode throw a channel error; opens is merely the
    // value of a completed answer. Code under test can therefore tell "failed" from "not opened".
    bool inAppFails = false;
    bool externalFails = false;
    bool opens = true;
};

// Parameters are taken by value because this is a coroutine: its frame keeps copies, while the
// handler's own arguments are references that may end sooner. The launcher stays a pointer so that
// changes reach the test's record.
QCoro::Task<QVariant> answer(Launcher *l, QString method, QVariantMap args)
{
    const QString mode = args.value("mode").toString();
    // Logged before any throw, so a failed attempt still shows up in the list. The fallback rows
    // in openWeb_data depend on this.
    l->calls << mode + " " + args.value("url").toString();
    if (method != "launch")
        throw engine::ChannelError("unknown_method", method);
    if ((mode == "inApp" && l->inAppFails) || (mode == "external" && l->externalFails))
        throw engine::ChannelError("failed", "no handler");
    co_return l->opens;
}

// Stands in for a pushed page that closes at once with a result. The result contains the path,
// which lets openRoute check that it travels back to the caller.
QCoro::Task<QVariant> closedWith(QStringList *log, QString path)
{
    *log << "push " + path;
    co_return QVariant("closed " + path);
}

// QtTest runs the private slots as tests, with each _data slot filling the table for its partner.
// Because the class is declared in a .cpp file with Q_OBJECT, the .moc include at the end is
// required.
class LinksTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void builtInHosts();
    void toPath_data();
    void toPath();
    void resolveRoute_data();
    void resolveRoute();
    void routes();
    void webUrl();
    void openRoute_data();
    void openRoute();
    void openWeb_data();
    void openWeb();
    void openWebRefusesOtherSchemes_data();
    void openWebRefusesOtherSchemes();
    void openWebNeedsAUri();
    void openExternal_data();
    void openExternal();
    void openExternalRefuses_data();
    void openExternalRefuses();
    void openExternalWithoutEngine();

private:
    // Owns the engine for the whole run; EngineContext is handed only the raw pointer.
    std::unique_ptr<engine::Engine> m_engine;
    Launcher m_launcher;
};

} // namespace

void LinksTest::initTestCase()
{
    m_engine = std::make_unique<engine::Engine>(engine::EngineProject{});
    EngineContext::set(m_engine.get());
    // The handler keeps this and passes the address of m_launcher, so the member must stay in
    // place. Resetting it by assignment, as init does, keeps that address valid.
    m_engine->messenger()->setHandler("quillmor/url_launcher", engine::Side::Platform, [this](const QString &method, const QVariant &args) {
        return answer(&m_launcher, method, args.toMap());
    });
}

void LinksTest::init()
{
    // QtTest calls init before every test function and every data row, so neither logged calls nor
    // failure flags leak from one row to the next.
    m_launcher = Launcher{};
    // Needed again here because openExternalWithoutEngine sets the context to null.
    EngineContext::set(m_engine.get());
}

// Expected addresses elsewhere are built from kDash, so a build configured with other hosts would
// break them too; this test names the cause directly.
void LinksTest::builtInHosts()
{
    QCOMPARE(Env::serviceHost(), "quillmor.example");
    QCOMPARE(Env::dashboardHost(), kDash);
}

void LinksTest::toPath_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<std::optional<QString>>("path");
    // The typed parameter turns plain literals into std::optional<QString>. QtTest requires the
    // streamed type to match the column type exactly, so streaming a literal directly would not
    // do.
    const auto row = [](const char *name, const QString &link, std::optional<QString> path) { QTest::newRow(name) << link << path; };
    const std::optional<QString> none;
    row("path with query and fragment", "/sites/abc?tab=1#x", "/sites/abc");
    row("path with blanks around", "  /todo \t", "/todo");
    row("fragment only", "/notifications#top", "/notifications");
    // No path is reported as an empty optional, not as an empty string.
    row("empty", "", none);
    row("blanks", "   ", none);
    // With the app scheme, what follows the slashes is all path: "sites//abcdef12/" gains a
    // leading slash and loses the doubled one, giving "/sites/abcdef12/". The trailing slash
    // survives here and is dropped only by resolveRoute.
    row("scheme in capitals, doubled slash", "QUILLMOR://sites//abcdef12/", "/sites/abcdef12/");
    row("mixed-case scheme, three slashes", "QuillMor:///todo?x=1", "/todo");
    row("scheme alone", "quillmor://", "/");
    row("runs of slashes", "quillmor://sites///a//b", "/sites/a/b");
    row("dashboard", "https://" + kDash + "/sites/0f3c9a1b-22/keywords/", "/sites/0f3c9a1b-22/keywords/");
    row("dashboard, host in capitals", "HTTPS://APP.QUILLMOR.EXAMPLE", "/");
    row("dashboard with query", "https://" + kDash + "?x=1", "/");
    row("service host over http", "http://quillmor.example/todo#a", "/todo");
    // Collapsing runs of slashes applies to the app scheme only; a web link's path is kept as
    // written.
    row("https keeps doubled slashes", "https://" + kDash + "/sites//a", "/sites//a");
    // Even the default https port is refused: the authority has to be the bare host, which also
    // rules out the user part below.
    row("port", "https://" + kDash + ":443/sites", none);
    row("user part", "https://me@" + kDash + "/sites", none);
    row("subdomain", "https://www." + kDash + "/sites", none);
    row("suffix domain", "https://" + kDash + ".evil.test/sites", none);
    row("foreign host", "https://evil.example/sites", none);
    row("other scheme", "ftp://" + kDash + "/sites", none);
    row("relative", "sites/abc", none);
    row("mail", "mailto:x@quillmor.example", none);
}

void LinksTest::toPath()
{
    QFETCH(QString, link);
    QFETCH(std::optional<QString>, path);
    QCOMPARE(links::toPath(link), path);
}

void LinksTest::resolveRoute_data()
{
    QTest::addColumn<std::optional<QString>>("link");
    QTest::addColumn<std::optional<QString>>("route");
    const auto row = [](const char *name, std::optional<QString> link, std::optional<QString> route) {
        QTest::newRow(name) << link << route;
    };
    const std::optional<QString> none;
    const QString site = "https://" + kDash + "/sites/0f3c9a1b-22";
    // A missing link is valid input and resolves to no route, just like a link that toPath
    // rejects.
    row("no link", none, none);
    row("unaccepted link", "https://evil.example/", none);
    row("site, trailing slash", "QUILLMOR://sites//abcdef12/", "/sites/abcdef12");
    row("site section", site + "/keywords/", "/sites/0f3c9a1b-22/keywords");
    row("each section", "/sites/abcdef12/local", "/sites/abcdef12/local");
    // The issues section has no route of its own here, so the link falls back to its site's page.
    // Other accepted sections are kept.
    row("site issues", site + "/issues", "/sites/0f3c9a1b-22");
    row("issues with slash", "/sites/abcdef12/issues/", "/sites/abcdef12");
    // Routes::backlinks builds such a path for use inside the app, yet an incoming link may not
    // lead there. The two sets differ.
    row("backlinks is no section", site + "/backlinks", none);
    row("deeper path", "/sites/abcdef12/geo/x", none);
    row("dashboard root", "https://" + kDash, "/");
    // Three characters are too few for an id, while the eight of "abcdef12" pass. Hyphens count
    // towards the length, as the row with eight of them shows.
    row("short id", "/sites/abc", none);
    row("not hexadecimal", "/sites/abcdefgh", none);
    row("hyphens count", "/sites/--------", "/sites/--------");
    row("upper-case hex", "/sites/ABCDEF12/traffic", "/sites/ABCDEF12/traffic");
    row("section is case-sensitive", "/sites/ABCDEF12/Traffic", none);
    row("path is case-sensitive", "/Sites/abcdef12", none);
    row("doubled slash in a path", "/sites//abcdef12", none);
    row("query dropped", "/sites/abcdef12/keywords?range=30", "/sites/abcdef12/keywords");
    row("sites", "/sites/", "/sites");
    row("content item", "/content/0123456789", "/todo");
    row("content", "/content", "/todo");
    row("todo", "/todo/", "/todo");
    row("workspaces", "/workspaces", "/todo");
    row("below workspaces", "/workspaces/w1/tasks", "/todo");
    // Prefixes match on whole segments: "/workspaces/w1/tasks" is below "/workspaces", but
    // "/workspacesx" is not.
    row("workspaces prefix", "/workspacesx", none);
    row("notifications", "/notifications/", "/notifications");
    row("leads", "/leads", "/leads");
    row("reports", "/reports/", "/reports");
    row("social", "/social", "/social");
    row("billing", "/billing", "/billing");
    row("below billing", "/billing/invoices/7", "/billing");
    row("billing prefix", "/billingx", none);
    row("settings", "/settings/", "/settings");
    // Pages that exist only per site lead to the site list when the link names no site.
    row("monitors", "/monitors", "/sites");
    row("keywords", "/keywords/", "/sites");
    row("audit", "/audit", "/sites");
    row("root", "/", "/");
    row("root link", "quillmor://", "/");
    row("unknown page", "/assistant", none);
}

void LinksTest::resolveRoute()
{
    QFETCH(std::optional<QString>, link);
    QFETCH(std::optional<QString>, route);
    QCOMPARE(links::resolveRoute(link), route);
}

void LinksTest::routes()
{
    QCOMPARE(Routes::site("abc"), "/sites/abc");
    // The slash inside the id becomes %2F, so the id stays a single path segment; a space becomes
    // %20.
    QCOMPARE(Routes::issue("abc", "a/b c"), "/sites/abc/issues/a%2Fb%20c");
    QCOMPARE(Routes::issue("abc", "keep-_.!~*'()"), "/sites/abc/issues/keep-_.!~*'()");
    // Characters outside ASCII are encoded as their UTF-8 bytes: ç is C3 A7, hence %C3%A7.
    QCOMPARE(Routes::issue("abc", QStringLiteral(u"ç?#&")), "/sites/abc/issues/%C3%A7%3F%23%26");
    QCOMPARE(Routes::keywords("abc"), "/sites/abc/keywords");
    QCOMPARE(Routes::keyword("abc", "k1"), "/sites/abc/keywords/k1");
    QCOMPARE(Routes::traffic("abc"), "/sites/abc/traffic");
    QCOMPARE(Routes::content("abc"), "/sites/abc/content");
    QCOMPARE(Routes::contentItem("abc", "c1"), "/sites/abc/content/c1");
    QCOMPARE(Routes::monitors("abc"), "/sites/abc/monitors");
    QCOMPARE(Routes::geo("abc"), "/sites/abc/geo");
    QCOMPARE(Routes::local("abc"), "/sites/abc/local");
    QCOMPARE(Routes::backlinks("abc"), "/sites/abc/backlinks");
    // Query values follow form encoding, unlike path segments: a space turns into + and a literal
    // + into %2B.
    QCOMPARE(Routes::competitors("abc", "my shop+co.test"), "/sites/abc/competitors?domain=my+shop%2Bco.test");
    QCOMPARE(Routes::fix("abc", "a/b c"), "/fix/abc/a%2Fb%20c");
}

void LinksTest::webUrl()
{
    QCOMPARE(links::webUrl("/settings"), "https://" + kDash + "/settings");
    // A missing leading slash is supplied, so both spellings give the same address, and an empty
    // path gives the root.
    QCOMPARE(links::webUrl("settings"), "https://" + kDash + "/settings");
    QCOMPARE(links::webUrl(""), "https://" + kDash + "/");
}

// Tab roots are switched to, other paths are pushed. The match is exact: "/sites" switches, while
// "/sites/" is pushed.
void LinksTest::openRoute_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("pushed");
    QTest::newRow("root") << "/" << false;
    QTest::newRow("sites") << "/sites" << false;
    QTest::newRow("todo") << "/todo" << false;
    QTest::newRow("notifications") << "/notifications" << false;
    QTest::newRow("more") << "/more" << false;
    QTest::newRow("a site") << "/sites/abcdef12" << true;
    QTest::newRow("leads") << "/leads" << true;
    QTest::newRow("assistant is no tab root here") << "/assistant" << true;
    QTest::newRow("connect is no tab root here") << "/connect" << true;
    QTest::newRow("sites with slash") << "/sites/" << true;
}

void LinksTest::openRoute()
{
    QFETCH(QString, path);
    QFETCH(bool, pushed);
    QStringList log;
    navigation::setNavigator(
        {[&log](const QString &p) { log << "go " + p; }, [&log](QWidget *, const QString &p) { return closedWith(&log, p); }});
    const QVariant result = qmtest::wait(navigation::openForResult(nullptr, path));
    QCOMPARE(log, QStringList{(pushed ? "push " : "go ") + path});
    // Switching tabs yields no result, so the caller gets an invalid QVariant; a push yields
    // whatever the closed page returned.
    QCOMPARE(result, pushed ? QVariant("closed " + path) : QVariant());
    navigation::setNavigator({});
    // Without a router nothing is opened and nothing fails.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[links\\] no router"));
    QCOMPARE(qmtest::wait(navigation::openForResult(nullptr, path)), QVariant());
}

void LinksTest::openWeb_data()
{
    QTest::addColumn<bool>("inAppFails");
    QTest::addColumn<bool>("externalFails");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QStringList>("calls");
    const QString url = "https://" + kDash + "/settings";
    QTest::newRow("in-app view") << false << false << true << QStringList{"inApp " + url};
    // An answer of false completes normally, so the browser is not tried. Only a thrown channel
    // error causes the second attempt, as in the next row.
    QTest::newRow("not opened is not retried") << false << false << false << QStringList{"inApp " + url};
    QTest::newRow("no in-app view: the browser") << true << false << true << QStringList{"inApp " + url, "external " + url};
    QTest::newRow("both fail quietly") << true << true << true << QStringList{"inApp " + url, "external " + url};
}

void LinksTest::openWeb()
{
    QFETCH(bool, inAppFails);
    QFETCH(bool, externalFails);
    QFETCH(bool, opens);
    QFETCH(QStringList, calls);
    m_launcher.inAppFails = inAppFails;
    m_launcher.externalFails = externalFails;
    m_launcher.opens = opens;
    // failureOf hands back the exception that ended the task, or null if it finished normally, so
    // this asserts that even two failed launches stay inside openWeb.
    QVERIFY(!qmtest::failureOf(links::openWeb(links::webUrl("/settings"))));
    QCOMPARE(m_launcher.calls, calls);
}

void LinksTest::openWebRefusesOtherSchemes_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("script") << "javascript:alert(1)";
    QTest::newRow("file") << "file:///etc/passwd";
    QTest::newRow("mail") << "mailto:a@b.test";
    QTest::newRow("app scheme") << "quillmor://sites";
    QTest::newRow("no scheme") << "/settings";
    // A permitted scheme is not enough: this parses with "settings" as a path and leaves the host
    // empty.
    QTest::newRow("web scheme without host") << "http:settings";
    QTest::newRow("script in capitals") << "JavaScript:alert(1)";
}

void LinksTest::openWebRefusesOtherSchemes()
{
    QFETCH(QString, url);
    // Also an assertion: QtTest fails the test if the announced warning never arrives. It has to
    // be registered before the call that logs it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[links\\] refused"));
    QVERIFY(!qmtest::failureOf(links::openWeb(url)));
    QCOMPARE(m_launcher.calls, QStringList());
}

void LinksTest::openWebNeedsAUri()
{
    // The unclosed bracket makes the address unparsable. openWeb reports that as an error to its
    // caller, whereas a well-formed address with a refused scheme only logs a warning.
    const auto failure = qmtest::failureOf(links::openWeb("http://[::1"));
    QVERIFY(failure);
    try {
        // Rethrowing is the way to learn the type held by an exception pointer. Reaching the empty
        // handler is the passing case.
        std::rethrow_exception(failure);
    } catch (const links::UrlFormatError &) {
    } catch (...) {
        QFAIL("not a format error");
    }
    QCOMPARE(m_launcher.calls, QStringList());
}

void LinksTest::openExternal_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("fails");
    QTest::newRow("mail") << "mailto:support@quillmor.example" << false;
    QTest::newRow("telephone") << "tel:+902120000000" << false;
    QTest::newRow("store page") << "https://quillmor.example/download" << false;
    QTest::newRow("plain http") << "http://example.test/" << false;
    QTest::newRow("launcher fails quietly") << "https://quillmor.example/download" << true;
}

void LinksTest::openExternal()
{
    QFETCH(QString, url);
    QFETCH(bool, fails);
    m_launcher.externalFails = fails;
    QVERIFY(!qmtest::failureOf(links::openExternal(url)));
    // One external entry and nothing before it: openExternal skips the in-app view, and a launcher
    // failure is not followed by another attempt.
    QCOMPARE(m_launcher.calls, QStringList{"external " + url});
}

void LinksTest::openExternalRefuses_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("script") << "javascript:alert(1)";
    QTest::newRow("file") << "file:///C:/Windows/system32/calc.exe";
    QTest::newRow("settings scheme") << "ms-settings:privacy";
    QTest::newRow("shell scheme") << "search-ms:query=x";
    QTest::newRow("data") << "data:text/plain,hello";
}

// Covers both ways of opening nothing. Unlike openWeb, openExternal swallows the format error of
// an unparsable address.
void LinksTest::openExternalRefuses()
{
    QFETCH(QString, url);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[links\\] refused"));
    QVERIFY(!qmtest::failureOf(links::openExternal(url)));
    QCOMPARE(m_launcher.calls, QStringList());
    // Unparsable: nothing opened, nothing fails.
    QVERIFY(!qmtest::failureOf(links::openExternal("http://[::1")));
    QCOMPARE(m_launcher.calls, QStringList());
}

void LinksTest::openExternalWithoutEngine()
{
    // Only the context pointer is cleared; m_engine stays alive. Both functions must then finish
    // without throwing, although there is no messenger to ask.
    EngineContext::set(nullptr);
    QVERIFY(!qmtest::failureOf(links::openExternal("https://quillmor.example/")));
    QVERIFY(!qmtest::failureOf(links::openWeb("https://quillmor.example/")));
}

QM_TEST_MAIN(LinksTest)
#include "links_test.moc"
