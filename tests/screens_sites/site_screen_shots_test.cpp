// Pictures of the site screens, dark (Turkish) and light (English), rendered offscreen
// into QM_SCREEN_SHOTS_DIR. They are for looking at; the test only checks that each page
// rendered with its data.
#include "core/format.h"
#include "features/sites/competitors_screen.h"
#include "features/sites/issue_screen.h"
#include "features/sites/keyword_screen.h"
#include "features/sites/keywords_screen.h"
#include "features/sites/site_new_screen.h"
#include "screen_fixture.h"
#include "ui/charts/stat_tile.h"
#include "ui/layout/app_list_item.h"
#include "ui/layout/skeleton.h"
#include <QDir>
#include <QScrollArea>

namespace {

// Loaded: no skeleton left on the page.
bool settled(const QWidget *w)
{
    // Pending work is settled before the scan, so rows that have just been replaced are not judged
    // by their old state. Skeletons hidden within the window do not count.
    qmtest::settle();
    for (auto *s : w->findChildren<qm::ui::Skeleton *>())
        if (s->isVisibleTo(w->window()))
            return false;
    return true;
}

} // namespace

// Each data row builds one screen, waits for its data and saves one picture. The fixture and the
// output folder are shared by all rows.
class SiteScreenShotsTest : public QObject {
    Q_OBJECT

    qmtest::ScreenFixture fx;
    QString dir;

    // The fixture's root is the window that holds the screen, so both are handed to the shared
    // routine along with the row's width.
    QImage shoot(qm::ui::AppScreen *screen, int width) { return qmtest::shootWholePage(fx.root.get(), screen, width); }

private Q_SLOTS:
    void initTestCase()
    {
        dir = qEnvironmentVariable("QM_SCREEN_SHOTS_DIR");
        QVERIFY(!dir.isEmpty());
        QDir().mkpath(dir);
        fx.start();
        // The formatting clock is fixed at one moment, so texts that depend on the current time
        // come out the same on every run. The lambda copies the value, which keeps it valid after
        // this function returns.
        const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-15T12:40:00Z"), Qt::ISODate);
        qm::format::setClock([now] { return now; });
    }

    void shots_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        // Six pages in two themes at width 1360 give twelve rows; the two narrow ones below make
        // fourteen.
        for (const char *page : {"site-new", "issues", "issue", "keywords", "keyword", "competitors"})
            for (bool dark : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(page).arg(dark ? "dark" : "light")))
                    << QString::fromLatin1(page) << dark << 1360;
        // The narrow rows use a page name of their own, which selects another site and competitor
        // in shots(). Their files are named after that page and the width, for example
        // competitors-atlas-dark-980.png, not after the row.
        QTest::newRow("competitors-narrow-dark") << "competitors-atlas" << true << 980;
        QTest::newRow("competitors-narrow-light") << "competitors-atlas" << false << 880;
    }

    void shots()
    {
        QFETCH(QString, page);
        QFETCH(bool, dark);
        QFETCH(int, width);
        // A blank widget is shown and settled first, so the previous row's screen is not the one
        // on display while the fixture is reset and signed in again.
        fx.show(new QWidget);
        qmtest::settle();
        fx.reset();
        qmtest::wait(qm::I18n::use(dark ? QStringLiteral("tr") : QStringLiteral("en")));
        fx.theme->setMode(dark ? qm::AppThemeMode::dark : qm::AppThemeMode::light);
        fx.signIn(QStringLiteral("demo@quillmor.example"), QStringLiteral("demo-pass-2026"));

        // Held as a plain QWidget because IssueScreen is not used as an AppScreen itself; it hands
        // out its inner page instead.
        QWidget *made = nullptr;
        // The last branch catches "competitors-atlas", and would also catch a page name added to
        // the data without a branch here.
        if (page == QLatin1String("site-new"))
            made = new qm::SiteNewScreen;
        else if (page == QLatin1String("issues"))
            made = new qm::IssueScreen(QStringLiteral("5e1a00000005"), QStringLiteral("_all"));
        else if (page == QLatin1String("issue"))
            made = new qm::IssueScreen(QStringLiteral("5e1a00000001"), QStringLiteral("hreflang/invalid"));
        else if (page == QLatin1String("keywords"))
            made = new qm::KeywordsScreen(QStringLiteral("5e1a00000001"));
        else if (page == QLatin1String("keyword"))
            made = new qm::KeywordScreen(QStringLiteral("5e1a00000001"), QStringLiteral("kw_cagri_5"));
        else if (page == QLatin1String("competitors"))
            made = new qm::CompetitorsScreen(QStringLiteral("5e1a00000001"), QStringLiteral("cagriodeme.com.tr"));
        else
            made = new qm::CompetitorsScreen(QStringLiteral("5e1a00000003"), QStringLiteral("kuzeyege.com"));
        fx.show(made, {width, 860});
        // For the issue screens the picture is taken of the inner page, read after the screen has
        // been shown. For the others the cast of the widget itself applies.
        auto *issue = qobject_cast<qm::IssueScreen *>(made);
        auto *screen = qobject_cast<qm::ui::AppScreen *>(issue ? issue->page() : made);
        // A failed cast stops the row here, before settled() would use the null pointer.
        QVERIFY(screen);
        QVERIFY(qmtest::spinUntil([&] { return settled(screen); }, 5000));
        QVERIFY(settled(screen));
        QTest::qWait(200);
        const QImage image = shoot(screen, width);
        QVERIFY(!image.isNull());
        // The width is part of the name, so the same page and theme at two widths would not
        // overwrite each other.
        QVERIFY(image.save(dir + QStringLiteral("/%1-%2-%3.png").arg(page).arg(dark ? "dark" : "light").arg(width)));
    }
};

QTEST_MAIN(SiteScreenShotsTest)
#include "site_screen_shots_test.moc"
