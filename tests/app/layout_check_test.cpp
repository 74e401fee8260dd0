// Every page of the route table, opened in the whole app with the stand-in's fixture data,
// at the largest common window (1360×860) and at the minimum (980×640), dark and light:
// after layout no text is cut by its widget and no two visible siblings cover each other.
#include "test_main.h"
#include "app/desktop_frame.h"
#include "app/routes.h"
#include "app/side_parts.h"
#include "app_fixture.h"
#include "core/app_cells.h"
#include "core/i18n.h"
#include "core/theme.h"
#include "layout_check.h"
#include "ui/charts/stat_tile.h"
#include "ui/layout/skeleton.h"
#include <QDir>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

using namespace qm;

namespace {

// The fixtures' site, issue, keyword and content item.
QString concrete(QString pattern)
{
    // The replacements are textual and case-sensitive, and no placeholder here contains another
    // (":itemId" has no ":id" in it), so their order does not matter. "/sites/:id/issues/:code"
    // becomes "/sites/5e1a00000001/issues/missing_alt_text".
    pattern.replace(QStringLiteral(":id"), QStringLiteral("5e1a00000001"));
    pattern.replace(QStringLiteral(":code"), QStringLiteral("missing_alt_text"));
    pattern.replace(QStringLiteral(":kwId"), QStringLiteral("kw_cagri_1"));
    pattern.replace(QStringLiteral(":itemId"), QStringLiteral("c0de00010004"));
    return pattern;
}

// A child's path is relative unless it starts with a slash: parent "/items/:id" and path "list"
// give "/items/:id/list", while an absolute path ignores the parent. The slash is added without a
// look at the parent's end, so a parent should come without a trailing one.
QString joined(const QString &parent, const QString &path)
{
    if (path.startsWith(QLatin1Char('/')) || parent.isEmpty())
        return path;
    return parent + QLatin1Char('/') + path;
}

// Walks the route tree depth first, a page before its children. The parent handed down is the raw
// pattern; placeholders are filled in only on the way into `out`.
void collect(const QList<router::RouteNode> &nodes, const QString &parent, QStringList &out)
{
    for (const router::RouteNode &n : nodes) {
        // A node of another kind groups routes without adding to the path, so it yields no
        // location and its children keep the parent it was given.
        if (n.kind != router::RouteNode::Kind::page) {
            collect(n.children, parent, out);
            continue;
        }
        const QString path = joined(parent, n.path);
        out << concrete(path);
        collect(n.children, path, out);
    }
}

// Pixels that differ from the background.
int ink(const QImage &image, QRgb background)
{
    // The comparison is exact, so a faint antialiased pixel counts as much as a solid one. The
    // background needs full alpha, as qRgb() gives it, because pixel() on an RGB32 image reports
    // alpha 255.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != background;
    return n;
}

// Visibility is asked relative to the page, so a skeleton hidden inside it does not count, while a
// page that is itself not shown yet still reports its skeletons.
bool loading(const QWidget *page)
{
    for (const auto *s : page->findChildren<ui::Skeleton *>())
        if (s->isVisibleTo(page))
            return true;
    return false;
}

} // namespace

class LayoutCheckTest : public QObject {
    Q_OBJECT
    apptest::AppFixture f;

    // The pages the window's minimum used to break, as pictures for looking at.
    static void shoot(apptest::Shown &s, const QString &location, QSize size, AppThemeMode theme, const QString &lang)
    {
        static const QStringList pages{QStringLiteral("/"),
                                       QStringLiteral("/sites/5e1a00000001/traffic"),
                                       QStringLiteral("/sites/5e1a00000001/backlinks"),
                                       QStringLiteral("/welcome"),
                                       QStringLiteral("/sites/5e1a00000001/monitors"),
                                       QStringLiteral("/settings"),
                                       QStringLiteral("/settings/push"),
                                       QStringLiteral("/assistant"),
                                       QStringLiteral("/sites/5e1a00000001/content/c0de00010004"),
                                       QStringLiteral("/sites/5e1a00000001/geo"),
                                       QStringLiteral("/sites/5e1a00000005"),
                                       QStringLiteral("/sites/5e1a00000005/content"),
                                       QStringLiteral("/sites/5e1a0000000b/issues/missing_meta_description"),
                                       QStringLiteral("/sites/5e1a00000001/keywords/kw_cagri_1"),
                                       QStringLiteral("/members")};
        // Without the environment variable the run writes no pictures. The location must equal a
        // listed one exactly, including any query.
        const QString dir = qEnvironmentVariable("QM_SCREEN_SHOTS_DIR");
        if (dir.isEmpty() || !pages.contains(location))
            return;
        QDir().mkpath(dir);
        // "/sites/5e1a00000001/geo" becomes "sites_5e1a00000001_geo". The root would leave an
        // empty name, hence its own word.
        const QString name =
            location == QLatin1String("/") ? QStringLiteral("overview") : location.mid(1).replace(QLatin1Char('/'), QLatin1Char('_'));
        s.window->grab().save(dir
                              + QStringLiteral("/window-%1-%2-%3-%4x%5.png")
                                    .arg(name, theme == AppThemeMode::dark ? "dark" : "light", lang)
                                    .arg(size.width())
                                    .arg(size.height()));
    }

    // Queued layouts run and the kit's short animations (hover, spacing, entrance) end.
    static void steady()
    {
        // Layouts and animations can set each other off: an animation that ends may ask for
        // another layout, and that layout may start another animation. Three rounds let such a
        // chain run out before anything is measured.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QM_WAIT_OR_FAIL([] { return qmtest::animationsDone(); }, 10000);
        }
    }

    // Expects the router to stand at `location` already. Two languages, two themes and two sizes
    // make eight walks of the tree. Faults are gathered instead of failing at once, so one run
    // lists those of many pages; a failed QVERIFY2 here leaves this method only, and the caller's
    // loop goes on.
    void checkPage(apptest::Shown &s, const QString &location)
    {
        QWidget *page = s.page();
        QVERIFY2(page, qPrintable(location));
        QVERIFY2(qmtest::spinUntil([&] { return !loading(page); }, 5000), qPrintable(location + QStringLiteral(" still loading")));
        steady();
        QStringList faults;
        auto &mode = providers::appContainer->notifier(theme::themeModeProvider).controller();
        auto &locale = providers::appContainer->notifier(i18n::localeProvider).controller();
        // Turkish has the longer words and the marks below the letters (ç, ş, ğ).
        for (const QString &lang : {QStringLiteral("en"), QStringLiteral("tr")}) {
            if (I18n::current() != lang) {
                qmtest::wait(locale.set(lang));
                qmtest::settle();
                // The page is asked for anew on every turn, not taken from `page` above: the
                // change of language may have replaced that widget, and the old pointer would then
                // dangle.
                QVERIFY2(qmtest::spinUntil([&] { return s.page() && !loading(s.page()); }, 5000),
                         qPrintable(location + QStringLiteral(" reloading")));
            }
            for (AppThemeMode theme : {AppThemeMode::dark, AppThemeMode::light}) {
                mode.set(theme);
                // The large size comes first, so the small one is reached by shrinking a window
                // already laid out, and the light theme's first size by growing it again.
                for (QSize size : {QSize(1360, 860), QSize(980, 640)}) {
                    s.window->resize(size);
                    steady();
                    QStringList here;
                    // The window is both the start and the limit of the walk, so the frame and
                    // sidebar around the page are checked too, and a box anywhere up to the window
                    // can count as the one that cuts.
                    apptest::checkTree(s.window.get(), s.window.get(), here);
                    shoot(s, location, size, theme, lang);
                    // The fault goes in with the last arg() call, so a "%1" in a text it quotes is
                    // not taken for a placeholder.
                    for (const QString &fault : here)
                        faults << QStringLiteral("%1 %2 %3x%4 %5: %6")
                                      .arg(location, lang)
                                      .arg(size.width())
                                      .arg(size.height())
                                      .arg(theme == AppThemeMode::dark ? "dark" : "light", fault);
                }
            }
        }
        // The next location starts in English again, which lets its first pass skip the language
        // change.
        qmtest::wait(locale.set(QStringLiteral("en")));
        qmtest::settle();
        // Language, size and theme are part of the text, so this drops a repeat within one walk
        // but keeps the same fault found at both sizes.
        faults.removeDuplicates();
        m_faults << faults;
    }

    // Filled by checkPage over all locations and judged once, at the end of everyPage.
    QStringList m_faults;

private Q_SLOTS:
    void initTestCase() { f.startAll(); }

    // Tight line heights never cut a glyph: a heading drawn in its own widget shows every
    // pixel it shows with room all around. The pictures go to QM_SCREEN_SHOTS_DIR.
    void headingsKeepTheirDescenders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("variant");
        QTest::newRow("hero") << QStringLiteral("Quillmor'a giriş yapın") << int(ui::TextVariant::hero);
        QTest::newRow("display") << QStringLiteral("İyi günler, Derya.") << int(ui::TextVariant::display);
        QTest::newRow("display, two lines") << QStringLiteral("Yapılacaklar ve gündem çizelgesi") << int(ui::TextVariant::display);
        QTest::newRow("title") << QStringLiteral("Yapılacaklar") << int(ui::TextVariant::title);
    }
    void headingsKeepTheirDescenders()
    {
        QFETCH(QString, text);
        QFETCH(int, variant);
        QWidget root;
        auto *heading = new ui::AppText(text, ui::TextVariant(variant), &root);
        heading->setColor(QColor(Qt::black));
        // Only the display text of 32 characters gets 300 pixels, to make it wrap; "İyi günler,
        // Derya." has 18 and gets 600 like the other variants.
        const int w = variant == int(ui::TextVariant::display) && text.size() > 20 ? 300 : 600;
        // No layout runs here, so the widget is given exactly the height it asks for at this
        // width. That height is what the test is about.
        heading->resize(w, heading->heightForWidth(w));
        QImage own(heading->size(), QImage::Format_RGB32);
        own.fill(Qt::white);
        // DrawChildren alone leaves out the window background, so the white fill stays and
        // whatever differs from it is text.
        heading->render(&own, QPoint(), QRegion(), QWidget::DrawChildren);

        // 80 more pixels each way leave a margin of 40 on every side of the text painted at (40,
        // 40).
        QImage roomy(heading->width() + 80, heading->height() + 80, QImage::Format_RGB32);
        roomy.fill(Qt::white);
        {
            // The inner scope ends the painter before the image is copied.
            QPainter p(&roomy);
            p.setRenderHint(QPainter::TextAntialiasing);
            heading->box().paint(&p, QPointF(40, 40), heading->width());
        }
        // Above and below the widget's columns: a side bearing's antialiased pixel may
        // reach a pixel past the advance, which is not what this is about.
        const QImage columns = roomy.copy(40, 0, heading->width(), roomy.height());
        // Two blank pictures would also have equal counts, so some ink is required first. A tail
        // cut by the widget then shows as more ink in the roomy picture.
        QVERIFY(ink(own, qRgb(255, 255, 255)) > 0);
        QCOMPARE(ink(own, qRgb(255, 255, 255)), ink(columns, qRgb(255, 255, 255)));
        const QString dir = qEnvironmentVariable("QM_SCREEN_SHOTS_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            // One extra pixel on each side leaves room for the coloured edge around the heading.
            QImage framed(own.width() + 2, own.height() + 2, QImage::Format_RGB32);
            framed.fill(qRgb(255, 0, 170)); // the widget's edge, to see where it lies
            QPainter(&framed).drawImage(1, 1, own);
            QVERIFY(framed.save(
                dir + QStringLiteral("/heading-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove(','))));
        }
    }

    // A stat tile's value, shrunk to its width or not, paints no pixel on its widget's top or
    // bottom row: accents and tails stay inside the box.
    void statValuesKeepTheirDescenders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("monitor up, Turkish") << QStringLiteral("Çalışıyor") << 240;
        QTest::newRow("monitor up") << QStringLiteral("Up") << 240;
        QTest::newRow("shrunk") << QStringLiteral("Çalışıyor, Ağustos yoğunluğu") << 120;
        QTest::newRow("accents above") << QStringLiteral("İÖÜ Ğ") << 240;
    }
    void statValuesKeepTheirDescenders()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QWidget root;
        root.setPalette(QPalette(Qt::white));
        auto *value = new ui::StatValue(text, std::nullopt, &root);
        // Only the width is set; the height stays the one the widget chose for itself, which is
        // what is under test.
        value->resize(width, value->height());
        QVERIFY(QRectF(value->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(value->paintedBounds()));
        QImage own(value->size(), QImage::Format_RGB32);
        own.fill(Qt::white);
        value->render(&own, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRgb white = qRgb(255, 255, 255);
        QVERIFY(ink(own, white) > 0);
        // The metrics above allow half a pixel of tolerance; the pixels allow none. A glyph cut at
        // the edge would leave ink in the outermost row, so both rows must be plain white.
        QCOMPARE(ink(own.copy(0, 0, own.width(), 1), white), 0);
        QCOMPARE(ink(own.copy(0, own.height() - 1, own.width(), 1), white), 0);
    }

    void everyPage()
    {
        QStringList locations;
        collect(router::appRoutes(), QString(), locations);
        // Guards the walk itself: if it gave few locations or none, the loops below would pass
        // without having checked much.
        QVERIFY(locations.size() > 40);
        // Locations the walk cannot give: concrete() knows one site id and adds no query, so other
        // sites, a query and an unknown path are added by hand.
        locations << QStringLiteral("/sites/5e1a00000001/competitors?domain=rakip.example") << QStringLiteral("/no-such-page")
                  << QStringLiteral("/sites/5e1a00000005") << QStringLiteral("/sites/5e1a00000005/content")
                  << QStringLiteral("/sites/5e1a0000000b/issues/missing_meta_description");

        apptest::Shown s;
        qmtest::wait(session::bootstrapSession());
        qmtest::settle();
        // The sign-in pages first, signed out.
        for (const QString &location : locations) {
            if (!router::isSignInRoute(location))
                continue;
            s.router()->go(location);
            qmtest::settle();
            // A redirect would put another page on screen, and its faults would be reported under
            // this location's name.
            QCOMPARE(s.router()->path(), location);
            checkPage(s, location);
        }
        f.signInDemo();
        qmtest::settle();
        for (const QString &location : locations) {
            if (router::isSignInRoute(location))
                continue;
            s.router()->go(location);
            qmtest::settle();
            checkPage(s, location);
        }
        // Printed before the verdict, since QVERIFY2 ends the test and its message holds just the
        // count. noquote() keeps the quoted texts free of escapes.
        for (const QString &fault : std::as_const(m_faults))
            qWarning().noquote() << fault;
        QVERIFY2(m_faults.isEmpty(), qPrintable(QStringLiteral("%1 faults, listed above").arg(m_faults.size())));
    }

    // With the update card at the sidebar's foot, the list scrolls: every entry reached by
    // the keyboard is scrolled wholly into view.
    void sidebarEntriesStayReachableUnderTheUpdateCard()
    {
        // The factory is static and set before the window exists, so the frame built with it finds
        // the card. The fixed 260 pixels take height from the list above.
        DesktopFrame::setUpdateCardFactory([] {
            auto *card = new QWidget;
            card->setObjectName(QStringLiteral("standInUpdateCard"));
            card->setFixedHeight(260);
            return card;
        });
        apptest::Shown s;
        f.signInDemo();
        qmtest::settle();
        s.router()->go(QStringLiteral("/sites/5e1a00000001"));
        QTRY_VERIFY(s.window->findChild<DesktopFrame *>()
                    && s.window->findChild<DesktopFrame *>()->findChild<QWidget *>(QStringLiteral("standInUpdateCard")));
        // The site's page loaded, so that it takes no focus once the sidebar has it.
        QTRY_VERIFY_WITH_TIMEOUT(s.page() && !loading(s.page()) && qmtest::animationsDone(), 10000);
        auto *frame = s.window->findChild<DesktopFrame *>();
        QVERIFY(frame);
        QVERIFY(frame->findChild<QWidget *>(QStringLiteral("standInUpdateCard")));
        // The entries arrive with the loaded data; the list is copied below only once it is long
        // enough, as the loop relies on those pointers.
        QVERIFY(qmtest::spinUntil([&] { return frame->items().size() > 12; }, 5000));
        QScrollArea *area = frame->listArea();
        QVERIFY(area->verticalScrollBar()->maximum() > 0); // the list is taller than its room
        const QList<SideItem *> items = frame->items();
        // Keyboard focus goes to the active window, so without this focusWidget() could be null.
        s.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.window.get()));
        items.first()->setFocus(Qt::TabFocusReason);
        // The first entry has the focus already; each later one is reached by a single Tab. This
        // also requires the tab order to match the order of items().
        for (int i = 0; i < items.size(); ++i) {
            if (i > 0)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            QCOMPARE(focused, items[i]);
            // In the viewport's coordinates an entry scrolled partly out at the top has a negative
            // y: one at y = -10 is not contained in a rectangle that starts at 0.
            const QRect inView(focused->mapTo(area->viewport(), QPoint(0, 0)), focused->size());
            QVERIFY2(area->viewport()->rect().contains(inView), qPrintable(items[i]->entry().name));
        }
        // The static factory would otherwise outlive this test and put the card into later
        // windows.
        DesktopFrame::setUpdateCardFactory({});
    }
};

QM_TEST_MAIN(LayoutCheckTest)
#include "layout_check_test.moc"
