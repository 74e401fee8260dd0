// Pictures of the settings and organisation list pages, dark (Turkish) and light (English),
// rendered offscreen into QM_SCREEN_SHOTS_DIR for looking at; the test checks only that
// each page rendered with its data.
#include "features/more/leads_screen.h"
#include "features/more/reports_screen.h"
#include "features/more/social_screen.h"
#include "features/settings/settings_push_screen.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_sessions_screen.h"
#include "core/prefs.h"
#include "settings_helpers.h"
#include "ui/feedback/error_box.h"
#include "ui/layout/skeleton.h"
#include <QDir>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>

using namespace qmtest;

class SettingsShotsTest : public QObject {
    Q_OBJECT
    ScreenFixture fx;
    // Holds the preferences file for this run, so the pictures do not depend on stored user
    // settings; the folder is removed with the test object.
    QTemporaryDir tmp;
    QString dir;

private Q_SLOTS:
    void initTestCase()
    {
        dir = qEnvironmentVariable("QM_SCREEN_SHOTS_DIR");
        // Without the variable the run stops here: when initTestCase fails, Qt Test does not run
        // the test functions.
        QVERIFY(!dir.isEmpty());
        QDir().mkpath(dir);
        // The temporary store is put in place before the fixture starts.
        qm::Prefs::initWith(std::make_unique<QSettings>(tmp.filePath("prefs.ini"), QSettings::IniFormat));
        fx.start();
    }

    void shots_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("dark");
        // Six pages in two themes give twelve rows. The row name, such as "leads-dark", is also
        // the picture's file name.
        for (const char *page : {"settings", "push", "sessions", "leads", "social", "reports"})
            for (bool dark : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(page).arg(dark ? "dark" : "light"))) << QString::fromLatin1(page) << dark;
    }

    void shots()
    {
        QFETCH(QString, page);
        QFETCH(bool, dark);
        fx.reset();
        // Language and theme are set before the screen is constructed, so the page is built with
        // them from the start.
        wait(qm::I18n::use(dark ? QStringLiteral("tr") : QStringLiteral("en")));
        fx.theme->setMode(dark ? qm::AppThemeMode::dark : qm::AppThemeMode::light);
        fx.signIn(kEmail, kPassword);
        qm::ui::AppScreen *screen = nullptr;
        if (page == "settings")
            screen = fx.show(new qm::SettingsScreen);
        else if (page == "push")
            screen = fx.show(new qm::SettingsPushScreen);
        else if (page == "sessions")
            screen = fx.show(new qm::SettingsSessionsScreen);
        else if (page == "leads")
            screen = fx.show(new qm::LeadsScreen);
        else if (page == "social")
            screen = fx.show(new qm::SocialScreen);
        else
            screen = fx.show(new qm::ReportsScreen);
        // With its data: no placeholder rows and no error left, and the hub's version row.
        const auto loaded = [&] {
            // Placeholders and error boxes count only while visible on the screen. The settings
            // page must also show its version row, and that lookup polls for up to a second
            // itself, so one call of this check can take that long.
            for (auto *w : screen->findChildren<QWidget *>())
                if ((qobject_cast<qm::ui::Skeleton *>(w) || qobject_cast<qm::ui::ErrorBox *>(w)) && w->isVisibleTo(screen))
                    return false;
            return page != "settings" || rowTitled(screen, QStringLiteral("Quillmor 1.3.2")) != nullptr;
        };
        QVERIFY(spinUntil(loaded, 5000));
        // The event loop keeps running during this wait, so late layout and painting can finish
        // before the height is measured.
        QTest::qWait(600);
        settle();
        // The window is made tall enough for the whole content, because a grab would otherwise
        // show just the scrolled part. Content of 1200 gives a window 1262 high; content of 500
        // gives 562, so the minimum of 860 applies. That minimum also covers a heightForWidth of
        // -1.
        const int full = screen->content()->heightForWidth(screen->scrollArea()->viewport()->width());
        fx.root->resize(1360, std::max(860, full + 62));
        // The resize needs a turn of the event loop to reach the layout before the grab.
        QTest::qWait(100);
        const QImage image = fx.root->grab().toImage();
        QVERIFY(!image.isNull());
        // An image can be valid and still blank, so the page must also contain some text.
        QVERIFY(!textsIn(screen).isEmpty());
        QVERIFY(image.save(dir + QStringLiteral("/%1-%2.png").arg(page).arg(dark ? "dark" : "light")));
    }
};

QTEST_MAIN(SettingsShotsTest)
#include "settings_shots_test.moc"
