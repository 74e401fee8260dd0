// Pictures of the overview, the site list and a site page, dark (Turkish) and light
// (English), at the window widths 1360 and 980, rendered offscreen into
// QM_SCREEN_SHOTS_DIR. They are for looking at; the test only checks that each page
// rendered with its data.
#include "core/format.h"
#include "core/prefs.h"
#include "desktop/project_fix.h"
#include "features/sites/source_folder_card.h"
#include "features/overview/greeting.h"
#include "features/overview/overview_screen.h"
#include "features/sites/site_card.h"
#include "features/sites/site_detail_screen.h"
#include "features/sites/sites_screen.h"
#include "screen_fixture.h"
#include "ui/charts/stat_tile.h"
#include "ui/primitives/app_button.h"
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QScrollArea>

namespace {

struct Page {
    const char *name;
    std::function<qm::ui::AppScreen *()> make;
    std::function<bool(const QWidget *)> loaded;
};

// Settles before asking, so a predicate polled through spinUntil judges the widget tree as it
// stands after pending work, not before it.
bool has(const QWidget *w, auto pred)
{
    qmtest::settle();
    return pred(w);
}

} // namespace

// initTestCase prepares the folder, the preferences, a git tree and the clocks once. shots then
// runs once for each row of shots_data: it resets the fixture, sets language and theme, signs in,
// opens the page, waits for its data and saves one PNG.
class ScreenShotsTest : public QObject {
    Q_OBJECT

    qmtest::ScreenFixture fx;
    QString dir;
    QTemporaryDir tmp;

    // The whole page, not only the part a window of 860 would show.
    QImage shoot(qm::ui::AppScreen *screen, int width) { return qmtest::shootWholePage(fx.root.get(), screen, width); }

private Q_SLOTS:
    void initTestCase()
    {
        // An empty value stops the test here; otherwise the paths built below would begin at the
        // file system's root, as in "/overview-dark-1360.png".
        dir = qEnvironmentVariable("QM_SCREEN_SHOTS_DIR");
        QVERIFY(!dir.isEmpty());
        QDir().mkpath(dir);
        fx.start();
        // The site page shows a linked working tree with a change in it.
        qm::Prefs::initWith(std::make_unique<QSettings>(tmp.filePath("prefs.ini"), QSettings::IniFormat));
        const QString tree = tmp.filePath("pembepati-web");
        QDir().mkpath(tree);
        // The empty commit gives "main" a first commit without any file. The identity goes in with
        // -c, which git takes before the subcommand, so no user configuration is needed for it.
        for (const QStringList &args : {QStringList{"init", "-q", "-b", "main"}, QStringList{"commit", "-q", "--allow-empty", "-m", "first"}}) {
            QProcess git;
            git.setWorkingDirectory(tree);
            git.start("git", QStringList{"-c", "user.name=T", "-c", "user.email=t@example.com"} + args);
            QVERIFY(git.waitForFinished(10000));
        }
        // Written after the commit and never added, so git reports index.html as untracked and the
        // tree counts as changed.
        QFile change(tree + "/index.html");
        QVERIFY(change.open(QIODevice::WriteOnly));
        change.write("<h1>Pembe Pati</h1>\n");
        change.close();
        // The id must be the one shots() opens the site page with; linked to another id, the
        // folder would not belong to that page.
        qmtest::wait(qm::ProjectFix::setDir("5e1a00000008", tree));
        // The fixtures' moment, so that ages read as they would on the day.
        const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-15T12:40:00Z"), Qt::ISODate);
        // Both clocks return the same fixed moment; the overview's is converted to local time, so
        // 12:40 UTC reads 15:40 on a machine at UTC+3.
        qm::format::setClock([now] { return now; });
        qm::overview::setClockForTesting([now] { return now.toLocalTime(); });
    }

    void shots_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        // Three pages, two looks and two widths make 12 rows. A row's name, such as
        // "sites-light-980", is also the name of its picture without the extension.
        for (const char *page : {"overview", "sites", "site"})
            for (bool dark : {true, false})
                for (int width : {1360, 980})
                    QTest::newRow(qPrintable(QStringLiteral("%1-%2-%3").arg(page).arg(dark ? "dark" : "light").arg(width)))
                        << QString::fromLatin1(page) << dark << width;
    }

    void shots()
    {
        QFETCH(QString, page);
        QFETCH(bool, dark);
        QFETCH(int, width);
        fx.reset();
        // Language and theme are set before the page is made, so it is built with them from the
        // start.
        qmtest::wait(qm::I18n::use(dark ? QStringLiteral("tr") : QStringLiteral("en")));
        fx.theme->setMode(dark ? qm::AppThemeMode::dark : qm::AppThemeMode::light);
        fx.signIn(QStringLiteral("demo@quillmor.example"), QStringLiteral("demo-pass-2026"));

        qm::ui::AppScreen *screen = nullptr;
        // The lambdas below capture screen by reference, so each is assigned after screen is set
        // and used while this function runs.
        std::function<bool()> loaded;
        if (page == QLatin1String("overview")) {
            screen = fx.show(new qm::OverviewScreen);
            loaded = [&] { return has(screen, [](const QWidget *w) { return w->findChildren<qm::ui::StatTile *>().size() >= 4; }); };
        } else if (page == QLatin1String("sites")) {
            screen = fx.show(new qm::SitesScreen);
            loaded = [&] { return has(screen, [](const QWidget *w) { return w->findChildren<qm::sites::SiteCard *>().size() >= 12; }); };
        } else {
            screen = fx.show(new qm::SiteDetailScreen(QStringLiteral("5e1a00000008")));
            loaded = [&] {
                return has(screen, [](const QWidget *w) {
                    const auto *card = w->findChild<qm::sites::SourceFolderCard *>();
                    // The card alone is not enough: its git state must have arrived too, or the
                    // picture would be taken before the folder was inspected.
                    return card && card->gitState() && w->findChildren<qm::ui::AppButton *>().size() >= 2;
                });
            };
        }
        QVERIFY(qmtest::spinUntil(loaded, 5000));
        QVERIFY(loaded());
        QTest::qWait(300); // the overview also waits for the site list
        const QImage image = shoot(screen, width);
        QVERIFY(!image.isNull());
        QVERIFY(image.save(dir + QStringLiteral("/%1-%2-%3.png").arg(page).arg(dark ? "dark" : "light").arg(width)));
    }
};

QTEST_MAIN(ScreenShotsTest)
#include "screen_shots_test.moc"
