// Pictures of the to-do, notifications, More, organisation switcher, e-mail verification,
// members and billing pages, dark (Turkish) and light (English), rendered offscreen into
// QM_SCREEN_SHOTS_DIR. They are for looking at; the test only checks that each page
// rendered with its data.
#include "core/format.h"
#include "features/more/billing_screen.h"
#include "features/more/members_screen.h"
#include "features/more/more_screen.h"
#include "features/more/org_switcher_screen.h"
#include "features/more/verify_email_screen.h"
#include "features/notifications/notifications_screen.h"
#include "features/todo/todo_screen.h"
#include "org_fixture.h"
#include "ui/charts/sparkline.h"
#include "ui/layout/app_list_item.h"
#include "ui/primitives/glass_card.h"
#include <QDir>
#include <QScrollArea>

using namespace qmtest;

// Takes each page in both themes through the same steps: reset the fixture, choose language and
// theme, sign in as the user the page needs, show it, wait until a test of its own says the data
// is there, then save the picture. That test is picked together with the page, since each page
// shows its data through different widgets. The output folder and the fixed clock are set once,
// before the first row.
class OrgShotsTest : public QObject {
    Q_OBJECT

    ScreenFixture fx;
    QString dir;

    QImage shoot(qm::ui::AppScreen *screen, int width) { return qmtest::shootWholePage(fx.root.get(), screen, width); }

private Q_SLOTS:
    void initTestCase()
    {
        dir = qEnvironmentVariable("QM_SCREEN_SHOTS_DIR");
        QVERIFY(!dir.isEmpty());
        QDir().mkpath(dir);
        fx.start();
        // The clock returns this one instant for the whole run, so texts reckoned from now do not
        // change between runs.
        const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-15T12:40:00Z"), Qt::ISODate);
        qm::format::setClock([now] { return now; });
    }

    void shots_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("dark");
        for (const char *page : {"todo", "notifications", "more", "org-switcher", "verify-email", "members", "billing"})
            for (bool dark : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(page).arg(dark ? "dark" : "light"))) << QString::fromLatin1(page) << dark;
    }

    void shots()
    {
        QFETCH(QString, page);
        QFETCH(bool, dark);
        fx.reset();
        wait(qm::I18n::use(dark ? QStringLiteral("tr") : QStringLiteral("en")));
        fx.theme->setMode(dark ? qm::AppThemeMode::dark : qm::AppThemeMode::light);
        // The demo user's address is already verified, so this page signs in the user whose
        // address is not.
        if (page == "verify-email")
            fx.signIn("fresh@quillmor.example", "fresh-pass-2026");
        else
            fx.signIn("demo@quillmor.example", "demo-pass-2026");

        qm::ui::AppScreen *screen = nullptr;
        std::function<bool()> loaded;
        // Makes a test for at least n visible cards. The count is copied because it is gone once
        // this call returns; the screen is held by reference because it is still null here and is
        // set before the test first runs.
        const auto cards = [&](int n) { return [&, n] { return shown<qm::ui::GlassCard>(screen).size() >= n; }; };
        if (page == "todo") {
            screen = fx.show(new qm::TodoScreen);
            loaded = cards(6);
        } else if (page == "notifications") {
            screen = fx.show(new qm::NotificationsScreen);
            loaded = cards(8);
        } else if (page == "more") {
            screen = fx.show(new qm::MoreScreen);
            loaded = [&] { return shown<qm::ui::AppListItem>(screen).size() >= 12; };
        } else if (page == "org-switcher") {
            screen = fx.show(new qm::OrgSwitcherScreen);
            loaded = cards(2);
        } else if (page == "verify-email") {
            screen = fx.show(new qm::VerifyEmailScreen);
            loaded = [&] { return !shown<qm::ui::AppButton>(screen).isEmpty(); };
        } else if (page == "members") {
            screen = fx.show(new qm::MembersScreen);
            loaded = cards(3);
        } else {
            // Any name without a branch above lands here and must then show three progress bars to
            // pass.
            screen = fx.show(new qm::BillingScreen);
            loaded = [&] { return shown<qm::ui::ProgressBar>(screen).size() >= 3; };
        }
        QVERIFY(spinUntil(loaded, 5000));
        // Asked once more after the wait, so a page that lost its widgets again in between fails
        // instead of being pictured half built.
        QVERIFY(loaded());
        // The wait above ends at the first match; this gives the event loop another 300 ms before
        // the picture is taken.
        QTest::qWait(300);
        const QImage image = shoot(screen, 1360);
        QVERIFY(!image.isNull());
        QVERIFY(image.save(dir + QStringLiteral("/%1-%2.png").arg(page).arg(dark ? "dark" : "light")));
        if (page == "todo" || page == "notifications") {
            const QImage narrow = shoot(screen, 980);
            QVERIFY(narrow.save(dir + QStringLiteral("/%1-%2-980.png").arg(page).arg(dark ? "dark" : "light")));
        }
    }
};

QTEST_MAIN(OrgShotsTest)
#include "org_shots_test.moc"
