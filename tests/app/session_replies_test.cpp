#include "test_main.h"
#include "app/config_gate.h"
#include "app/desktop_frame.h"
#include "app/routes.h"
#include "app/side_parts.h"
#include "app/tabs_shell.h"
#include "app_fixture.h"
#include "core/api/client.h"
#include "demo_account.h"
#include "features/auth/login_screen.h"
#include "features/sites/sites_screen.h"
#include "ui/charts/score_ring.h"
#include "ui/feedback/error_box.h"
#include "ui/feedback/toast.h"
#include "ui/layout/empty_state.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/text_controller.h"
#include <QJsonArray>
#include <QJsonDocument>

using namespace qm;

namespace {

// Whether `done` held within the time (whatever the shared wait reports itself).
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    static_cast<void>(qmtest::spinUntil(done, timeoutMs));
    return done();
}

int siteEntries(DesktopFrame *frame)
{
    int n = 0;
    for (SideItem *i : frame->items())
        n += i->entry().name.startsWith(QLatin1String("site:"));
    return n;
}

qint64 sideBadge(DesktopFrame *frame, const QString &name)
{
    for (SideItem *i : frame->items())
        if (i->entry().name == name)
            return i->entry().badge;
    return -1;
}

ui::ErrorBox *shownErrorBox(const QWidget *page)
{
    for (auto *box : page->findChildren<ui::ErrorBox *>())
        if (box->isVisibleTo(page->window()))
            return box;
    return nullptr;
}

QStringList toastTexts()
{
    QStringList out;
    for (auto *t : Toast::entries())
        out << t->text();
    return out;
}

standin::Script rawAnswer(const QString &path, const QString &method, QByteArray body)
{
    standin::Script s;
    s.path = path;
    s.method = method;
    s.status = 200;
    s.contentType = body.startsWith('<') ? "text/html" : "application/json";
    s.body = std::move(body);
    s.times = 0; // until cleared
    return s;
}

} // namespace

// The session as the window shows it: a start with a stored session, a session the
// service refuses, success replies that carry nothing usable, and a keychain that
// cannot keep the session.
class SessionRepliesTest : public QObject {
    Q_OBJECT
    apptest::AppFixture f;

private Q_SLOTS:
    void initTestCase() { f.startWithConfig(); }
    void init() { f.resetWindow(); }

    // Runs first, like a start: the page under "/" is built while the session is restored,
    // and GET "me" takes 5 s. The overview and the sidebar's sites load by themselves,
    // once each, with the restored token, long before "me" answers; one GET "me" serves
    // the user's refresh and the sidebar's counters.
    void restartShowsTheOverviewAndTheSitesWithoutRetry()
    {
        const auto tokens = f.server->signInDirectly(qmtest::kEmail);
        f.storage.entries.insert("qm.auth",
                                 QString::fromUtf8(QJsonDocument(QJsonObject{{"token", tokens.accessToken},
                                                                             {"refreshToken", tokens.refreshToken},
                                                                             {"user", QJsonObject{{"email", qmtest::kEmail}}},
                                                                             {"org", QJsonObject{{"id", tokens.orgId}}},
                                                                             {"orgs", QJsonArray{QJsonObject{{"id", tokens.orgId}}}}})
                                                       .toJson()));
        f.storage.delayMs = 100; // the keychain answers a little later than the first frame
        f.server->script(standin::Script::delayed(QStringLiteral("me"), 5000));
        AuthStore::instance().setStatus(AuthStatus::loading);
        apptest::Shown s;
        qmtest::settle();
        auto boot = session::bootstrapSession();
        QCOMPARE(AuthStore::instance().value().status, AuthStatus::loading);
        qmtest::wait(std::move(boot));
        // The signed-in shell at once.
        QCOMPARE(AuthStore::instance().value().status, AuthStatus::signedIn);
        QCOMPARE(s.router()->location(), QStringLiteral("/"));
        auto *shell = qobject_cast<TabsShell *>(s.view()->tabShellWidget());
        QVERIFY(shell && shell->showsSidebar());

        QWidget *overview = s.page();
        QVERIFY(overview);
        QVERIFY(waitFor([&] { return overview->findChild<ui::ScoreRing *>() && siteEntries(shell->frame()) > 0; }, 4000));
        QVERIFY(!shownErrorBox(overview));
        QVERIFY(!AuthStore::instance().value().user->contains("name")); // "me" is still on its way
        QCOMPARE(sideBadge(shell->frame(), QStringLiteral("notifications")), 0);
        const QByteArray bearer = "Bearer " + tokens.accessToken.toUtf8();
        for (const QString &path : {QStringLiteral("overview"), QStringLiteral("sites")}) {
            const auto sent = f.requests(path, QStringLiteral("GET"));
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent.first().status, 200);
            QCOMPARE(sent.first().header("authorization"), bearer);
        }
        QVERIFY(f.requests(QStringLiteral("auth/refresh")).isEmpty());
        f.storage.delayMs = 0;
        // "me" answers in the end, and nothing is fetched again for it.
        QVERIFY(waitFor([] { return AuthStore::instance().value().user->contains("name"); }, 8000));
        // The demo's organisation has unread notifications: the sidebar counts them from it.
        QVERIFY(waitFor([&] { return sideBadge(shell->frame(), QStringLiteral("notifications")) > 0; }, 4000));
        qmtest::expectNothingFor(100);
        QCOMPARE(f.requests(QStringLiteral("overview"), QStringLiteral("GET")).size(), 1);
        QCOMPARE(f.requests(QStringLiteral("sites"), QStringLiteral("GET")).size(), 1);
        QCOMPARE(f.requests(QStringLiteral("me"), QStringLiteral("GET")).size(), 1);
    }

    // A refresh refused because the account awaits deletion: the deletion notice first,
    // then the session's end, once, however many requests failed with it.
    void refusedRefreshShowsTheDeletionNoticeThenTheExpiry()
    {
        apptest::Shown s;
        f.signInDemo();
        s.router()->go(QStringLiteral("/"));
        QWidget *overview = s.page();
        QVERIFY(waitFor([&] { return overview->findChild<ui::ScoreRing *>() != nullptr; }, 5000));
        f.server->expireAccessTokens();
        f.server->script(
            standin::Script::answer(QStringLiteral("auth/refresh"), 403, QJsonObject{{"ok", false}, {"error", "deletion_pending"}}));
        f.server->clearLog();
        providers::clearQueryCache(); // the overview, the sites, the user, the notifications at once
        QVERIFY(waitFor([&] { return s.router()->location() == QLatin1String("/welcome"); }, 5000));
        QVERIFY(f.requests(QStringLiteral("overview")).size() + f.requests(QStringLiteral("sites")).size() >= 2);
        QCOMPARE(f.requests(QStringLiteral("auth/refresh")).size(), 1);
        QTRY_COMPARE(toastTexts().size(), 2);
        const auto toasts = Toast::entries();
        QCOMPARE(toastTexts(),
                 (QStringList{i18n::tr(QStringLiteral("errors.deletionPending")), i18n::tr(QStringLiteral("errors.sessionExpired"))}));
        QCOMPARE(toasts[0]->kind(), ToastKind::error);
        QCOMPARE(toasts[1]->kind(), ToastKind::info);
    }

    // A success status whose body does not decode is an error where it is shown: on a
    // list page (never the empty list) and on sign-in (never a session).
    void successRepliesThatDoNotDecode_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("an HTML page") << QByteArray("<!DOCTYPE html><html><body><h1>Bakım</h1></body></html>");
        QTest::newRow("JSON cut short") << QByteArray("{\"ok\":true,\"data\":[{\"id\":\"5e1a00000001\",\"domain\":\"anad");
        QTest::newRow("empty") << QByteArray();
    }
    void successRepliesThatDoNotDecode()
    {
        QFETCH(QByteArray, body);
        const QString generic = i18n::tr(QStringLiteral("errors.generic"));
        {
            apptest::Shown s;
            // Before signing in: a sites list loaded earlier (the sidebar's) would stay shown
            // after a failed reload, as it should.
            f.server->script(rawAnswer(QStringLiteral("sites"), QStringLiteral("GET"), body));
            f.signInDemo();
            s.router()->go(QStringLiteral("/sites"));
            providers::appContainer->invalidate(providers::sitesProvider);
            QWidget *page = s.page();
            QVERIFY(qobject_cast<SitesScreen *>(page));
            QVERIFY(waitFor([&] { return shownErrorBox(page) != nullptr; }, 5000));
            QCOMPARE(shownErrorBox(page)->messageText()->shownText(), generic);
            QVERIFY(!page->findChild<ui::EmptyState *>());
            f.server->clearScripts();
            qmtest::wait(session::signOut());
        }
        apptest::Shown s;
        s.router()->go(QStringLiteral("/login"));
        auto *login = qobject_cast<LoginScreen *>(s.page());
        QVERIFY(login && login->form());
        f.server->script(rawAnswer(QStringLiteral("auth/login"), QStringLiteral("POST"), body));
        f.storage.log.clear();
        login->form()->email()->setText(qmtest::kEmail);
        login->form()->password()->setText(qmtest::kPassword);
        login->form()->signInButton()->accessiblePress();
        QVERIFY(waitFor([&] { return login->form()->errorBox() != nullptr; }, 5000));
        QCOMPARE(login->form()->errorBox()->messageText()->shownText(), generic);
        QCOMPARE(s.router()->location(), QStringLiteral("/login"));
        QCOMPARE(AuthStore::instance().value().status, AuthStatus::signedOut);
        qmtest::wait(AuthStore::instance().settled());
        QVERIFY(!f.storage.entries.contains("qm.auth"));
    }

    // The keychain cannot store the session at sign-in: the user is told once that it
    // will not be remembered.
    void aKeychainThatCannotStoreSaysSoOnce()
    {
        apptest::Shown s;
        s.router()->go(QStringLiteral("/login"));
        auto *login = qobject_cast<LoginScreen *>(s.page());
        QVERIFY(login && login->form());
        f.storage.failWith = QStringLiteral("unavailable");
        login->form()->email()->setText(qmtest::kEmail);
        login->form()->password()->setText(qmtest::kPassword);
        login->form()->signInButton()->accessiblePress();
        QVERIFY(waitFor([&] { return s.router()->location() == QLatin1String("/"); }, 5000));
        const QString notice = i18n::tr(QStringLiteral("errors.sessionNotStored"));
        QVERIFY(waitFor([&] { return toastTexts().contains(notice); }, 5000));
        // Later writes of the same session (the user, the organisations) fail too, untold.
        qmtest::wait(session::refreshMe());
        qmtest::wait(AuthStore::instance().settled());
        qmtest::expectNothingFor(100);
        QCOMPARE(toastTexts(), QStringList{notice});
        QCOMPARE(Toast::entries().first()->kind(), ToastKind::info);
        f.storage.failWith.clear();
    }
};

QM_TEST_MAIN(SessionRepliesTest)
#include "session_replies_test.moc"
