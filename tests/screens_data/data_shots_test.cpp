// Pictures of the site data pages, dark (Turkish) and light (English), rendered offscreen
// into QM_SCREEN_SHOTS_DIR for looking at; the test only checks that each page rendered.
#include "core/format.h"
#include "data_fixture.h"
#include "features/sites/backlinks_screen.h"
#include "features/sites/content_item_screen.h"
#include "features/sites/content_list_screen.h"
#include "features/sites/geo_screen.h"
#include "features/sites/local_screen.h"
#include "features/sites/monitors_screen.h"
#include "features/sites/traffic_screen.h"
#include <QDir>
#include <QScrollArea>

using namespace qmtest;

// Runs one table row per page and theme: start the fixture once, then for each row empty the
// window, reset, set language and theme, sign in, show the page, wait for its data and save a PNG.
// The fixture, the output folder and the fixed clock are shared by all rows, so initTestCase must
// succeed before a row can run.
class DataShotsTest : public QObject {
    Q_OBJECT

    ScreenFixture fx;
    QString dir;

    QImage shoot(qm::ui::AppScreen *screen, int width) { return qmtest::shootWholePage(fx.root.get(), screen, width); }

private Q_SLOTS:
    void initTestCase()
    {
        // Without the variable the check below fails here, and Qt Test then runs none of the rows.
        dir = qEnvironmentVariable("QM_SCREEN_SHOTS_DIR");
        QVERIFY(!dir.isEmpty());
        QDir().mkpath(dir);
        fx.start();
        const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-15T12:40:00Z"), Qt::ISODate);
        // Times told relative to now come out the same in every run.
        qm::format::setClock([now] { return now; });
    }

    void shots_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("dark");
        for (const char *page : {"backlinks", "geo", "local", "content", "content-item", "traffic", "monitors"})
            for (bool dark : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(page).arg(dark ? "dark" : "light"))) << QString::fromLatin1(page) << dark;
    }

    void shots()
    {
        QFETCH(QString, page);
        QFETCH(bool, dark);
        // takeAt gives up the item but deletes neither it nor its widget, so both are deleted
        // here, until the layout returns null. The last row's page is thus gone before the reset.
        while (QLayoutItem *item = fx.root->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        fx.reset();
        wait(qm::I18n::use(dark ? QStringLiteral("tr") : QStringLiteral("en")));
        fx.theme->setMode(dark ? qm::AppThemeMode::dark : qm::AppThemeMode::light);
        fx.signIn(kEmail, kPassword);
        const QString site = QStringLiteral("5e1a00000001");
        qm::ui::AppScreen *screen = nullptr;
        if (page == "backlinks")
            screen = new qm::BacklinksScreen(site);
        else if (page == "geo")
            screen = new qm::GeoScreen(site);
        else if (page == "local")
            screen = new qm::LocalScreen(site);
        else if (page == "content")
            screen = new qm::ContentListScreen(site);
        else if (page == "content-item")
            screen = new qm::ContentItemScreen(site, "c0de00010004");
        else if (page == "traffic")
            screen = new qm::TrafficScreen(site);
        else
            screen = new qm::MonitorsScreen(site);
        fx.show(screen);
        // One visible badge or tile counts as loaded; after 5 seconds without either the row
        // fails.
        QVERIFY(spinUntil([&] { return !badgesIn(screen).isEmpty() || !tilesIn(screen).isEmpty(); }, 5000));
        QTest::qWait(300);
        const QImage image = shoot(screen, 1360);
        QVERIFY(!image.isNull());
        // The arguments fill only the literal, not the folder's path: geo in dark gives
        // data-geo-dark.png.
        QVERIFY(image.save(dir + QStringLiteral("/data-%1-%2.png").arg(page).arg(dark ? "dark" : "light")));
    }
};

QTEST_MAIN(DataShotsTest)
#include "data_shots_test.moc"
