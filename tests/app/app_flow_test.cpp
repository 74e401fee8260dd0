/*
 * Drives the assembled app from outside, through its router, links, event bus, locale and theme
 * notifiers and widget presses, and checks the location, page and widgets that result. The fixture
 * is started once, the window state is reset before each test, and each test that needs a window
 * builds its own apptest::Shown. Locations are mostly compared straight after a call, whereas
 * pages, animations and loaded data are given time through settle or the QTRY macros. Sign-in
 * state, the parked location, the locale and the theme live outside the window, so tests set them
 * explicitly where they matter.
 */
#include "test_main.h"
#include "app/config_gate.h"
#include "app/desktop_frame.h"
#include "app/routes.h"
#include "app/side_parts.h"
#include "app/tabs_shell.h"
#include "app_fixture.h"
#include "core/app_cells.h"
#include "core/events.h"
#include "features/auth/intro_pager.h"
#include "features/auth/welcome_screen.h"
#include "ui/brand/orb.h"
#include "ui/feedback/toast.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include <QStackedWidget>

using namespace qm;

// The root view with the real route table: what a start shows, the open operation for
// outside links, the event toasts, language and theme switches, and the tab shell.
class AppFlowTest : public QObject {
    Q_OBJECT
    apptest::AppFixture f;

    // Ends at "/" whatever location the sign-in itself led to, so the tests share one starting
    // point.
    void signedIn(apptest::Shown &s)
    {
        f.signInDemo();
        qmtest::settle();
        s.router()->go(QStringLiteral("/"));
    }

private Q_SLOTS:
    void initTestCase() { f.startAll(); }

    // Qt Test calls this before every test function, the first one included.
    void init() { f.resetWindow(); }

    // Runs first: the router and the configuration cell are built once per program.
    void firstStartWaitsForTheSessionThenWelcomes()
    {
        // Has to be set before the window is built, so that the router's first look at the session
        // finds it undecided and stays on "/".
        AuthStore::instance().setStatus(AuthStatus::loading);
        apptest::Shown s;
        QCOMPARE(s.router()->location(), QStringLiteral("/")); // loading: no redirect
        // The gate reaches its outcome some time after the window is built, so it is waited for.
        QTRY_VERIFY(s.app->configGate()->outcome() == config_gate::Outcome::page);
        qmtest::wait(session::bootstrapSession()); // nothing stored: signed out
        qmtest::settle();
        QCOMPARE(s.router()->location(), QStringLiteral("/welcome"));
        QVERIFY(!router::pendingLocation); // "/" is not parked
        auto *welcome = qobject_cast<WelcomeScreen *>(s.page());
        QVERIFY(welcome && welcome->isVisible());
        QCOMPARE(welcome->orb()->sizeHint().width(), 240);
        // Login is pushed on top of the welcome page. The welcome widget stays alive but hidden,
        // which lets the last check expect the very same instance after the pop.
        welcome->signInButton()->accessiblePress();
        qmtest::settle();
        QCOMPARE(s.pageName(), QStringLiteral("LoginScreen"));
        QVERIFY(s.page()->isVisible());
        QVERIFY(!welcome->isVisible());
        // Back returns to the welcome page.
        QVERIFY(s.router()->pop());
        QCOMPARE(s.page(), welcome);
    }

    void welcomeOrbFollowsTheWindowWidth()
    {
        // The values fit 60 % of the width with a ceiling of 240: 300 gives 180, 400 reaches 240
        // exactly, and 1360 would give 816 but stays at 240.
        QCOMPARE(WelcomeScreen::orbSizeFor(300), 180.0);
        QCOMPARE(WelcomeScreen::orbSizeFor(400), 240.0);
        QCOMPARE(WelcomeScreen::orbSizeFor(1360), 240.0);
    }

    void welcomeDotsFollowThePager()
    {
        apptest::Shown s;
        auto *welcome = qobject_cast<WelcomeScreen *>(s.page());
        QVERIFY(welcome);
        QCOMPARE(welcome->currentPage(), 0);
        // A tap on the third dot only starts the pager; the dots follow what it reports.
        const QPoint third = welcome->dots()->dotRect(2).center().toPoint();
        // Dots count from 0, so the third is index 2. The check right after the click must still
        // see page 0; only the waiting one after it sees the pager arrive.
        QTest::mouseClick(welcome->dots(), Qt::LeftButton, {}, third);
        QCOMPARE(welcome->currentPage(), 0);
        QTRY_COMPARE(welcome->currentPage(), 2);
        // The current dot is 22 wide and the others 8. The width is waited for because it can lag
        // behind the page change; once the new dot has its full width, the old one must have
        // shrunk.
        QTRY_COMPARE(welcome->dots()->dotWidth(2), 22.0);
        QCOMPARE(welcome->dots()->dotWidth(0), 8.0);
        // A drag to the right brings the previous page.
        QWidget *pager = welcome->pager();
        // The drag starts in the middle and covers 70 % of the width. On a pager 400 px wide the
        // moves go from 20 to 260 px in steps of 40 and the release is at 280, beyond the right
        // edge. It must still turn just one page, from 2 to 1.
        const QPoint mid(pager->width() / 2, pager->height() / 2);
        QTest::mousePress(pager, Qt::LeftButton, {}, mid);
        for (int dx = 20; dx <= pager->width() * 0.7; dx += 40)
            QTest::mouseMove(pager, mid + QPoint(dx, 0), 5);
        QTest::mouseRelease(pager, Qt::LeftButton, {}, mid + QPoint(int(pager->width() * 0.7), 0));
        QTRY_COMPARE(welcome->currentPage(), 1);
    }

    // The number of root entries tells the two ways of opening apart: a location inside the tab
    // shell keeps it at 1, while a page above the shell raises it to 2.
    void openWhileSignedInGoesOrPushes()
    {
        apptest::Shown s;
        signedIn(s);
        QCOMPARE(s.router()->location(), QStringLiteral("/"));

        f.openLink(QStringLiteral("quillmor://notifications"));
        QCOMPARE(s.router()->location(), QStringLiteral("/notifications"));
        QCOMPARE(s.router()->rootEntries().size(), 1); // replaced

        f.openLink(QStringLiteral("quillmor://sites/0f3c9a1b-22"));
        QCOMPARE(s.router()->location(), QStringLiteral("/sites/0f3c9a1b-22"));
        QCOMPARE(s.router()->rootEntries().size(), 2); // pushed over the tab shell

        // The tray's assistant entry (a plain path): pushed, and the tab shell shows its branch.
        f.openLink(QStringLiteral("/assistant"));
        QCOMPARE(s.router()->location(), QStringLiteral("/assistant"));
        // The shell has five tab buttons, as tabShellWidthAndBadges checks, so index 5 is a branch
        // without a button.
        QCOMPARE(s.router()->currentBranch(), 5);
        // The location changes within the call, but the page widget needs this turn of the event
        // loop before it can be checked.
        qmtest::settle();
        QVERIFY(s.page() && s.page()->isVisible());
        QCOMPARE(s.page(), s.view()->branchStack(5)->currentWidget());

        // Texts that are no link of the app are dropped.
        for (const char *junk : {"hello", "https://example.org/sites", "", "mailto:a@b.example"})
            f.openLink(QString::fromLatin1(junk));
        // Still the location from before the loop; opening one of the texts would have moved it.
        QCOMPARE(s.router()->location(), QStringLiteral("/assistant"));

        // A plain path the link table does not know opens unchanged; no page: the not-found page.
        f.openLink(QStringLiteral("/no/such/page"));
        qmtest::settle();
        QCOMPARE(s.pageName(), QStringLiteral("NotFoundScreen"));
    }

    void openWhileSignedOutParksUntilSignIn()
    {
        apptest::Shown s;
        QCOMPARE(s.router()->location(), QStringLiteral("/welcome"));
        f.openLink(QStringLiteral("quillmor://leads"));
        // A signed-out user stays on the welcome page and the target is kept, already translated
        // from the link to a route path.
        QCOMPARE(router::pendingLocation, std::optional<QString>("/leads"));
        f.openLink(QStringLiteral("quillmor://billing"));
        QCOMPARE(router::pendingLocation, std::optional<QString>("/billing")); // replaced
        QCOMPARE(s.router()->location(), QStringLiteral("/welcome"));
        // Signs in from the login page, as a user would. Leaving that page uses up the parked
        // location: the router goes to it and clears it, so it cannot apply a second time.
        s.router()->push(QStringLiteral("/login"));
        f.signInDemo();
        QCOMPARE(s.router()->location(), QStringLiteral("/billing"));
        QVERIFY(!router::pendingLocation);
    }

    void linkDuringRestoreWaitsForTheNextSignIn()
    {
        apptest::Shown s;
        // The window starts signed out on the welcome page. With the status at loading, "/" is no
        // longer redirected, which gives the state of a start whose session is still being
        // restored.
        AuthStore::instance().setStatus(AuthStatus::loading);
        s.router()->go(QStringLiteral("/"));
        f.openLink(QStringLiteral("quillmor://reports"));
        QCOMPARE(router::pendingLocation, std::optional<QString>("/reports"));
        // Unlike a sign-in on the login page, this one happens on "/", where no redirect takes
        // place, so the parked location is neither opened nor cleared.
        f.signInDemo(); // the restored session turning signed in while on "/"
        QCOMPARE(s.router()->location(), QStringLiteral("/"));
        QCOMPARE(router::pendingLocation, std::optional<QString>("/reports"));
    }

    void eventBusToasts()
    {
        apptest::Shown s;
        // The toasts must appear in the order of emission, since the checks go by index. Only the
        // expired session is shown as information; the other two are errors.
        AppEvents::emit(AppEvent::sessionExpired);
        AppEvents::emit(AppEvent::deletionPending);
        AppEvents::emit(AppEvent::readOnly);
        // All three have to be present before the list is copied and indexed.
        QTRY_COMPARE(Toast::entries().size(), 3);
        const auto t = Toast::entries();
        QCOMPARE(t[0]->kind(), ToastKind::info);
        // Compared through the translation key, so the check does not depend on the language in
        // use.
        QCOMPARE(t[0]->text(), i18n::tr(QStringLiteral("errors.sessionExpired")));
        QCOMPARE(t[1]->kind(), ToastKind::error);
        QCOMPARE(t[1]->text(), i18n::tr(QStringLiteral("errors.deletionPending")));
        QCOMPARE(t[2]->kind(), ToastKind::error);
        QCOMPARE(t[2]->text(), i18n::tr(QStringLiteral("errors.readOnly")));
        QVERIFY(s.app->isAncestorOf(t[0]));
    }

    void languageSwitchRebuildsEveryPageAndKeepsTheStacks()
    {
        apptest::Shown s;
        signedIn(s);
        // Two pages are stacked so that one lies hidden under the other during the switch.
        s.router()->push(QStringLiteral("/leads"));
        s.router()->push(QStringLiteral("/settings/profile"));
        qmtest::settle();
        // A QPointer turns null when its widget is destroyed. That is how the checks below tell a
        // real rebuild from a page that merely changed its texts.
        QPointer<QWidget> before = s.page();
        QPointer<QWidget> gateBefore = s.app->configGate();
        const auto entries = s.router()->rootEntries().size();
        auto *title = before->findChild<ui::AppText *>();
        QVERIFY(title);
        // The text is copied because the label is destroyed together with its page.
        const QString turkish = title->shownText();

        auto &locale = providers::appContainer->notifier(i18n::localeProvider).controller();
        qmtest::wait(locale.set(QStringLiteral("en")));
        qmtest::settle();
        QVERIFY(before.isNull());
        QVERIFY(gateBefore.isNull());
        QCOMPARE(s.router()->rootEntries().size(), entries);
        QCOMPARE(s.router()->location(), QStringLiteral("/settings/profile"));
        auto *english = s.page()->findChild<ui::AppText *>();
        QVERIFY(english->shownText() != turkish);
        QCOMPARE(english->shownText(), i18n::tr(QStringLiteral("settings.profile")));
        // Going back shows that the entry underneath survived with its location, not just that the
        // number of entries is unchanged.
        QVERIFY(s.router()->pop());
        QCOMPARE(s.router()->location(), QStringLiteral("/leads"));
        // The locale lives in the shared container and outlasts this window, so it is put back for
        // the tests that follow.
        qmtest::wait(locale.set(QStringLiteral("tr")));
    }

    void themeModeSwitchBlends()
    {
        apptest::Shown s;
        auto &mode = providers::appContainer->notifier(theme::themeModeProvider).controller();
        // Light is set first so that the blend has a known start. The mode changes at once, while
        // darkness moves to 0 or 1 over the blend and has to be waited for.
        mode.set(AppThemeMode::light);
        QCOMPARE(s.app->themeHost()->mode(), AppThemeMode::light);
        QCOMPARE(s.app->themeHost()->blendDuration(), 200);
        QTRY_COMPARE(s.app->themeHost()->darkness(), 0.0);
        mode.set(AppThemeMode::dark);
        QTRY_COMPARE(s.app->themeHost()->darkness(), 1.0);
    }

    void tabShellWidthAndBadges()
    {
        // 900 is the narrowest width that shows the sidebar; the resize to 899 below tests the
        // other side of that limit.
        apptest::Shown wide(QSize(900, 700));
        signedIn(wide);
        qmtest::settle();
        auto *shell = qobject_cast<TabsShell *>(wide.view()->tabShellWidget());
        QVERIFY(shell);
        QVERIFY(shell->showsSidebar());
        wide.window->resize(899, 700);
        qmtest::settle();
        QVERIFY(!shell->showsSidebar());
        QCOMPARE(shell->buttons().size(), 5);
        QVERIFY(shell->buttons()[0]->isSelected());
        // The demo account's counters, once the current user has loaded.
        QTRY_VERIFY(shell->buttons()[2]->badge() > 0);
        // The count comes from the demo data, so the text is compared with the number itself. This
        // holds up to 99, where the label is still the plain number.
        QCOMPARE(shell->buttons()[2]->badgeText(), QString::number(shell->buttons()[2]->badge()));
        // A button outside the shell, used to test the limits of the label without data: 0 gives
        // no text, 99 is written out and 100 becomes "99+".
        TabButton probe(ui::Icon("public"), QStringLiteral("tabs.sites"), {});
        probe.setBadge(0);
        QCOMPARE(probe.badgeText(), QString());
        probe.setBadge(99);
        QCOMPARE(probe.badgeText(), QStringLiteral("99"));
        probe.setBadge(100);
        QCOMPARE(probe.badgeText(), QStringLiteral("99+"));

        // Branches keep their pages while another shows; the assistant branch selects no button.
        shell->buttons()[1]->accessiblePress();
        QCOMPARE(wide.router()->location(), QStringLiteral("/sites"));
        // Held as a QPointer, so a page destroyed in the meantime would read as null and fail the
        // comparison below instead of leaving a dangling address.
        QPointer<QWidget> sites = wide.page();
        shell->buttons()[3]->accessiblePress();
        QCOMPARE(wide.router()->location(), QStringLiteral("/notifications"));
        shell->buttons()[1]->accessiblePress();
        QCOMPARE(wide.page(), sites.data());
        wide.router()->go(QStringLiteral("/assistant"));
        // The buttons are checked after this so that their selection has had time to follow the
        // new location.
        qmtest::settle();
        for (TabButton *b : shell->buttons())
            QVERIFY(!b->isSelected());
    }

    void sidebarNavigatesAndFollowsThePath()
    {
        apptest::Shown s;
        signedIn(s);
        auto *shell = qobject_cast<TabsShell *>(s.view()->tabShellWidget());
        // Relies on the default window being wide enough for the sidebar, which means at least
        // 900.
        QVERIFY(shell && shell->showsSidebar());
        DesktopFrame *frame = shell->frame();
        // The sidebar fills once its data has loaded; the header is read only after that.
        QTRY_VERIFY(!frame->items().isEmpty());
        QCOMPARE(frame->orgHeader()->label(), QStringLiteral("Anadolu Dijital Ajans"));
        QVERIFY(frame->userRow()->caption().endsWith(QStringLiteral("v1.3.2")));
        // A site entry pushes the site page in the frame shell, which has its own sidebar.
        const auto hasSite = [](DesktopFrame *fr) {
            // Kept in a local so that both iterators belong to the same list.
            const QList<SideItem *> items = fr->items();
            return std::any_of(items.cbegin(), items.cend(),
                               [](SideItem *i) { return i->entry().name.startsWith(QLatin1String("site:")); });
        };
        // Waited for separately, because the sidebar can have entries before those for the sites
        // arrive.
        QTRY_VERIFY(hasSite(frame));
        SideItem *siteItem = nullptr;
        for (SideItem *i : frame->items())
            if (i->entry().name.startsWith(QLatin1String("site:")) && !siteItem)
                siteItem = i;
        // "site:" has five characters, so "site:0f3c" gives "0f3c". The id is taken before the
        // press, so the checks do not depend on the item outliving the navigation.
        const QString id = siteItem->entry().name.mid(5);
        siteItem->accessiblePress();
        qmtest::settle();
        QCOMPARE(s.router()->location(), QStringLiteral("/sites/") + id);
        // The site page sits in a second DesktopFrame, separate from the tab shell's, so its items
        // load anew and are waited for again.
        auto *siteFrame = qobject_cast<DesktopFrame *>(s.view()->frameShellWidget());
        QVERIFY(siteFrame && siteFrame->isVisible());
        QTRY_VERIFY(!siteFrame->items().isEmpty());
        int subs = 0;
        for (SideItem *i : siteFrame->items()) {
            if (i->entry().name == QStringLiteral("site:") + id)
                QVERIFY(i->entry().selected && i->entry().bold);
            // Adds 1 for each indented entry that is a section; the open site has to list eight.
            subs += i->entry().sub && i->entry().name.startsWith(QLatin1String("section:"));
        }
        QCOMPARE(subs, 8);
        // The header opens the organisation switcher over the whole window.
        siteFrame->orgHeader()->accessiblePress();
        QCOMPARE(s.router()->location(), QStringLiteral("/org-switcher"));
        // The last root entry must be a page of its own and not a shell, so the switcher lies
        // above the frame and its sidebar.
        QCOMPARE(s.router()->rootEntries().last().kind, router::RootEntry::Kind::page);
    }
};

QM_TEST_MAIN(AppFlowTest)
#include "app_flow_test.moc"
