// Geometry and colour rules of the primitives, layout pieces and charts.
#include "test_main.h"
#include "core/i18n.h"
#include "core/navigation.h"
#include "kit_test_support.h"
#include "task_wait.h"
#include "ui/charts/card_grid.h"
#include "ui/charts/score_ring.h"
#include "ui/charts/sparkline.h"
#include "ui/charts/stat_tile.h"
#include "ui/kit_palette.h"
#include "ui/layout/app_list_item.h"
#include "ui/layout/app_screen.h"
#include "ui/layout/empty_state.h"
#include "ui/metrics.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/icon_button.h"
#include "ui/primitives/rows.h"
#include "ui/tall_fill.h"
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <cmath>

using namespace qm;
using namespace qm::ui;

namespace {
// A block of a set height at any width; remembers every width it was laid out at.
class GrowingBlock : public QWidget {
public:
    // Drives the height at 40 px a row, so a test can make the page grow without changing its
    // width.
    int rows = 1;
    QList<int> widths;

    // The size policy has to announce height-for-width as well, because layouts consult the policy
    // of the widget they place.
    GrowingBlock()
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // Ignores the width on purpose: a change in height can then come only from rows.
    int heightForWidth(int) const override { return rows * 40; }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }

protected:
    // Logs a width only when it differs from the last one. Growing taller adds nothing, while a
    // layout that goes narrower and back leaves extra entries.
    void resizeEvent(QResizeEvent *e) override
    {
        if (widths.isEmpty() || widths.last() != e->size().width())
            widths << e->size().width();
    }
};

// Compares channel by channel, since antialiasing and rounding shift painted colours slightly.
// Alpha is not compared.
bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}
} // namespace

// Most checks ask a component for its computed result, such as a colour, size or count. Where that
// is not enough, the test grabs pixels, sends input events or activates the layout and reads
// positions. The theme comes from the ThemedRoot in each test, so expected colours are taken from
// the same theme.
class ComponentsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        I18n::setBundleDir(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + "/app/assets/i18n");
        qmtest::wait(I18n::use(QStringLiteral("en")));
    }

    void scoreRingAt79point6ShowsEightyInTheWarningTone()
    {
        kittest::ThemedRoot root(AppThemeMode::dark, {200, 200});
        auto *ring = new ScoreRing(79.6, 100, 8, Text("health"), root.widget.get());
        root.widget->show();
        QCOMPARE(ring->numberText(), QStringLiteral("80"));
        QCOMPARE(ring->tone(), Tone::warning);
        const QImage img = ring->grab().toImage();
        // Radius of the middle of the stroke: (100 - 8 - 4) / 2 = 44, which puts the 3 o'clock
        // sample at (94, 50).
        const qreal r = (100 - 8 - 4) / 2.0;
        // 3 o'clock lies on the arc (a quarter of the way round); 10 o'clock is past 79.6 %.
        const QColor onArc = img.pixelColor(int(50 + r), 50);
        QVERIFY2(near(onArc, AppTheme::dark().warning), qPrintable(onArc.name()));
        // 10 o'clock is 300 degrees clockwise from the top, and 79.6 % ends at about 287. The
        // sample lands near (11, 28).
        const QColor offArc = img.pixelColor(int(50 - r * std::cos(M_PI / 6)), int(50 - r * std::sin(M_PI / 6)));
        // The wide tolerance of 40 makes this check stricter: the colour has to be clearly
        // different, not just a shade off.
        QVERIFY2(!near(offArc, AppTheme::dark().warning, 40), qPrintable(offArc.name()));
        // The number is painted in the tone colour too.
        bool toneInk = false;
        // Searches a box around the centre, well inside the ring, so a hit can only come from the
        // number and not from the arc.
        for (int y = 30; y < 60 && !toneInk; ++y)
            for (int x = 35; x < 65 && !toneInk; ++x)
                toneInk = near(img.pixelColor(x, y), AppTheme::dark().warning, 10);
        QVERIFY(toneInk);
    }

    void scoreRingEdges()
    {
        kittest::ThemedRoot root;
        ScoreRing none(std::nullopt, 64, 6);
        // With no value the ring shows an em dash in the muted colour and has an empty arc.
        QCOMPARE(none.numberText(), QString(QChar(0x2014)));
        QCOMPARE(none.toneColor(), AppTheme::dark().textMuted);
        QCOMPARE(none.value(), 0.0);
        // Only the arc is clamped to 0..1. The number stays as given, so 120 still reads "120"
        // over a full ring, and -5 reads "-5" over an empty one.
        ScoreRing over(120, 64, 6);
        QCOMPARE(over.numberText(), QStringLiteral("120"));
        QCOMPARE(over.value(), 1.0);
        ScoreRing under(-5, 64, 6);
        QCOMPARE(under.numberText(), QStringLiteral("-5"));
        QCOMPARE(under.value(), 0.0);
        // The number's size jumps at a ring size of 80: 80 px gives 30, 79 px gives 20.
        QCOMPARE(ScoreRing(80, 80, 8).numberSize(), 30.0);
        QCOMPARE(ScoreRing(80, 79, 8).numberSize(), 20.0);
        // The second colour depends on the score: accent at 80, magenta at 10.
        QCOMPARE(ScoreRing(80, 79, 8).secondColor(), AppTheme::dark().accent);
        QCOMPARE(ScoreRing(10, 79, 8).secondColor(), AppTheme::dark().magenta);
    }

    void cardGridColumns_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("minTile");
        QTest::addColumn<int>("maxColumns");
        QTest::addColumn<int>("columns");
        // Three tiles need 3 * 200 + 2 * 12 = 624. A fourth would need 836, more than 800.
        QTest::newRow("800 gives 3") << 800.0 << 200.0 << 4 << 3;
        // One column is the least, even when a single tile does not fit at its minimum width.
        QTest::newRow("below the tile width") << 150.0 << 200.0 << 4 << 1;
        QTest::newRow("411 just short of 2") << 411.0 << 200.0 << 4 << 1;
        // 2 * 200 + 12 = 412, so the limit itself counts as fitting.
        QTest::newRow("412 exactly 2") << 412.0 << 200.0 << 4 << 2;
        QTest::newRow("1000 gives 4") << 1000.0 << 200.0 << 4 << 4;
        // Fourteen tiles would fit in 3000, so here the maximum decides.
        QTest::newRow("capped at max") << 3000.0 << 200.0 << 4 << 4;
        // A minimum of zero sets no limit by width, which leaves the maximum of 3.
        QTest::newRow("no tile width") << 300.0 << 0.0 << 3 << 3;
    }
    void cardGridColumns()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, minTile);
        QFETCH(int, maxColumns);
        QFETCH(int, columns);
        QCOMPARE(CardGridLayout::columnsFor(width, minTile, maxColumns, 12), columns);
    }

    void cardGridKeepsTheCellWidthInAShortRow()
    {
        kittest::ThemedRoot root;
        QList<QWidget *> tiles;
        for (int i = 0; i < 5; ++i) {
            auto *w = new QWidget;
            // Only the second tile is taller, so the first row must take its 90 px from a
            // neighbour of the tiles checked below.
            w->setMinimumHeight(i == 1 ? 90 : 40);
            tiles << w;
        }
        auto *grid = new CardGrid(tiles, 200, 4, 12, root.widget.get());
        grid->setGeometry(0, 0, 800, grid->heightForWidth(800));
        root.widget->show();
        // Applies the layout at once, so positions can be read without waiting for the event loop.
        grid->layout()->activate();
        QCOMPARE(grid->columnCount(), 3);
        // Two gaps of 12 leave 776 px for three columns, about 258.67 each; whole pixels need the
        // tolerance of 1.
        QVERIFY(std::abs(tiles[0]->width() - (800 - 24) / 3.0) <= 1);
        // The second row holds only two tiles, and they keep the column width instead of
        // stretching to fill the row.
        QCOMPARE(tiles[3]->width(), tiles[0]->width());
        QCOMPARE(tiles[3]->y(), tiles[0]->y() + 90 + 12); // row height is the tallest cell's
        QCOMPARE(tiles[0]->height(), 90);
        QCOMPARE(tiles[4]->x(), tiles[1]->x());
    }

    void sparklineAndBars()
    {
        kittest::ThemedRoot root;
        // Equal values have no range to scale by, so they lie on the bottom line at 26 - 2 = 24.
        // The x positions still run from 1 to 69.
        const auto flat = Sparkline::layoutPoints({5, 5, 5}, QSizeF(70, 26));
        QCOMPARE(flat.size(), 3);
        QCOMPARE(flat[0], QPointF(1, 24));
        QCOMPARE(flat[2], QPointF(69, 24));
        // Values that are not finite are dropped before the layout. The remaining 1 and 3 then
        // span the full width and height as if they were neighbours.
        Sparkline gaps({1, std::nan(""), 3, INFINITY}, 70, 26);
        QCOMPARE(gaps.points(), QList<double>({1, 3}));
        const auto spread = Sparkline::layoutPoints(gaps.points(), QSizeF(70, 26));
        QCOMPARE(spread[0], QPointF(1, 24));
        QCOMPARE(spread[1], QPointF(69, 2));

        QVERIFY(Bars({}).bars(100).isEmpty());
        // A zero still gets a 2 px stub, and a series of zeros must not be scaled by its own
        // maximum of 0.
        const auto zeros = Bars({0, 0}).bars(100);
        QCOMPARE(zeros[0].rect.height(), 2.0);
        QCOMPARE(zeros[1].rect.height(), 2.0);
        // A maximum below 1 is not stretched to the full height. A lone bar also gets the faint
        // opacity 0.4, while the last of three gets 1.0.
        const auto half = Bars({0.5}).bars(100);
        QCOMPARE(half[0].rect.height(), 28.0);
        QCOMPARE(half[0].opacity, 0.4);
        // The last bar, which is also the highest here, stands out in the accent colour; the first
        // stays cyan.
        const auto three = Bars({1, 2, 4}).bars(100);
        QCOMPARE(three[2].opacity, 1.0);
        QCOMPARE(three[2].color, AppTheme::dark().accent);
        QCOMPARE(three[0].color, AppTheme::dark().cyan);
        QCOMPARE(ProgressBar(130, &AppTheme::cyan).percent(), 100.0);
    }

    void statTileChange()
    {
        kittest::ThemedRoot root;
        // A change of exactly zero counts as no change to report, so the footer falls back to the
        // hint.
        StatTile zero({.label = "Clicks", .value = "1.234", .delta = 0.0, .hint = Text("last 28 days")});
        QCOMPARE(zero.footer()->shownText(), QStringLiteral("last 28 days"));
        // With invert a drop is good news, as for a position in a ranking: -3 gives the success
        // colour. The single spark point is not enough to draw a line.
        StatTile falling({.label = "Position", .value = "4.2", .delta = -3.0, .spark = QList<double>{1}, .invert = true});
        QCOMPARE(falling.goodChange(), std::optional<bool>(true));
        QCOMPARE(falling.footer()->shownColor(), AppTheme::dark().success);
        QVERIFY(falling.footer()->shownText().contains(QLatin1String("3")));
        QVERIFY(!falling.showsSpark());
        StatTile rising({.label = "Clicks", .value = "9", .delta = 2.0, .spark = QList<double>{1, 2}});
        QVERIFY(rising.showsSpark());
        QCOMPARE(rising.footer()->shownColor(), AppTheme::dark().success);
        QVERIFY(rising.footer()->shownText().startsWith(QLatin1Char('+')));
    }

    void cardRadiiAndHover()
    {
        // The radius is 0.6 of the padding, held between 8 and 14: 18 gives 10.8, 40 would give 24
        // and is cut to 14, 5 would give 3 and is raised to 8. No padding value gives 12.
        QCOMPARE(GlassCard::cornerRadius(18), 18 * 0.6);
        QCOMPARE(GlassCard::cornerRadius(40), 14.0);
        QCOMPARE(GlassCard::cornerRadius(5), 8.0);
        QCOMPARE(GlassCard::cornerRadius(std::nullopt), 12.0);
        kittest::ThemedRoot root;
        auto *still = new GlassCard(new AppText("x", TextVariant::body), root.widget.get());
        root.widget->show();
        // The event is sent by hand, so the result does not depend on where the real cursor is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(still, &enter);
        QVERIFY(!still->isHovered());
        // Hover marks a card that can be tapped, so the same event counts only once a callback is
        // set.
        still->setOnTap([] {});
        QCoreApplication::sendEvent(still, &enter);
        QVERIFY(still->isHovered());
    }

    void buttonStates()
    {
        kittest::ThemedRoot root;
        int pressed = 0;
        // Without a callback a button is not active, whatever its variant.
        AppButton none("Go", ButtonVariant::primary, ButtonSize::md);
        QVERIFY(!none.isActive());
        // This one has a callback, so it is the busy flag alone that has to stop the click.
        AppButton busy("Go", ButtonVariant::aurora, ButtonSize::sm, [&] { ++pressed; });
        busy.setTrailingIcon("arrow_forward")->setBusy(true);
        QVERIFY(!busy.isActive());
        busy.show();
        QTest::mouseClick(&busy, Qt::LeftButton);
        QCOMPARE(pressed, 0);
        // The height comes from the size variant: 34 for sm here and 44 for lg below.
        QCOMPARE(busy.sizeHint().height(), 34);
        AppButton live("Go", ButtonVariant::accent, ButtonSize::lg, [&] { ++pressed; });
        live.show();
        QTest::mouseClick(&live, Qt::LeftButton);
        QCOMPARE(pressed, 1);
        QCOMPARE(live.sizeHint().height(), 44);
    }

    // A click is a left press and a release over the same widget; a release elsewhere or
    // another button does nothing and leaves no press behind.
    void clickNeedsPressAndReleaseOver_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"button", "icon button", "card", "list item"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void clickNeedsPressAndReleaseOver()
    {
        QFETCH(QString, kind);
        kittest::ThemedRoot root;
        int taps = 0;
        const auto tap = [&taps] { ++taps; };
        // Declared after the root, so it is destroyed first and leaves its parent then; the root
        // does not delete it a second time.
        std::unique_ptr<QWidget> w;
        if (kind == "button")
            w = std::make_unique<AppButton>("Go", ButtonVariant::primary, ButtonSize::md, tap);
        else if (kind == "icon button")
            w = std::make_unique<IconButton>(Icon("refresh"), 20, &AppTheme::textMuted, Text("Refresh"), tap);
        else if (kind == "card")
            w.reset(GlassCard::column({new AppText("Card", TextVariant::body)}, 8, Hue::cyan, tap));
        else
            w = std::make_unique<AppListItem>(AppListItem::Options{.title = "Row", .onTap = tap});
        w->setParent(root.widget.get());
        // Gives every kind at least 120 by 40 px, so the centre is a real target.
        w->resize(w->sizeHint().expandedTo({120, 40}));
        root.widget->show();
        const QPoint inside = w->rect().center();
        // Lies 20 px past the right edge. The release is still sent to the widget itself, which
        // has to check the position.
        const QPoint outside(w->width() + 20, inside.y());

        QTest::mouseClick(w.get(), Qt::LeftButton, {}, inside);
        QCOMPARE(taps, 1);
        QTest::mousePress(w.get(), Qt::LeftButton, {}, inside);
        QTest::mouseRelease(w.get(), Qt::LeftButton, {}, outside);
        QCOMPARE(taps, 1);
        QTest::mouseClick(w.get(), Qt::RightButton, {}, inside);
        QCOMPARE(taps, 1);
        // The cast gives null for the other kinds, so only the list item is asked about its
        // pressed state.
        if (auto *item = qobject_cast<AppListItem *>(w.get()))
            QVERIFY(!item->isPressed());
        // One more tap, not two: the abandoned press must neither block the next click nor add to
        // it.
        QTest::mouseClick(w.get(), Qt::LeftButton, {}, inside);
        QCOMPARE(taps, 2);
    }

    void textRules()
    {
        kittest::ThemedRoot root;
        AppText mono("eyebrow", TextVariant::mono);
        // Muting does not change the mono variant, which keeps its cyan.
        mono.setMuted();
        QCOMPARE(mono.shownText(), QStringLiteral("EYEBROW"));
        QCOMPARE(mono.shownColor(), AppTheme::dark().cyan);
        // Upper case follows the language: a Turkish dotted i stays dotted.
        AppText org(QString::fromUtf8("Anadolu Dijital"), TextVariant::mono);
        QCOMPARE(org.shownText(), QStringLiteral("ANADOLU DIJITAL"));
        // The upper-casing uses the language in force, so this new text is made after the switch,
        // and English is restored for the texts below.
        qmtest::wait(I18n::use(QStringLiteral("tr")));
        AppText orgTr(QString::fromUtf8("Anadolu Dijital"), TextVariant::mono);
        QCOMPARE(orgTr.shownText(), QString::fromUtf8("ANADOLU DİJİTAL"));
        qmtest::wait(I18n::use(QStringLiteral("en")));
        AppText cut("A long sentence that cannot fit in a narrow column at all", TextVariant::body);
        cut.setMaxLines(1);
        QVERIFY(cut.box().elided(80));
        // One line is 14 * 1.45 = 20.3 px, rounded up to 21. Rounding down would cut the line.
        QCOMPARE(cut.heightForWidth(80), int(std::ceil(14 * 1.45)));
        AppText wrap("A long sentence that cannot fit in a narrow column at all", TextVariant::body);
        // Two lines take at most 41 px, so more than 42 means at least three.
        QVERIFY(wrap.heightForWidth(80) > 3 * 14);
    }

    void gappedAndRows()
    {
        QWidget a, b, c;
        // Spacers go only between items: a, gap, b, gap, c makes five entries, and one item gets
        // none.
        const auto list = primitives::gapped({&a, &b, &c}, 8);
        QCOMPARE(list.size(), 5);
        QCOMPARE(list[1]->height(), 8);
        QCOMPARE(list[2], &b);
        QVERIFY(primitives::gapped({}, 8).isEmpty());
        QCOMPARE(primitives::gapped({&a}, 8).size(), 1);
        // The spacers have no parent in this test, so they are deleted by hand. The three widgets
        // are on the stack and must not be.
        delete list[1];
        delete list[3];

        QList<QWidget *> chips;
        for (int i = 0; i < 6; ++i) {
            auto *w = new QWidget;
            w->setFixedSize(60, 20);
            chips << w;
        }
        // Three chips take 3 * 60 + 2 * 10 = 200 of the 220 px and a fourth would need 270. The
        // row wraps after three, which puts chip 3 at x 0 and y 20 + 10.
        HRow row(chips, 10, CrossAxis::center, MainAxis::start, true);
        row.setGeometry(0, 0, 220, row.heightForWidth(220));
        row.show();
        row.layout()->activate();
        QCOMPARE(row.heightForWidth(220), 20 + 10 + 20);
        QCOMPARE(chips[3]->y(), 30);
        QCOMPARE(chips[3]->x(), 0);
    }

    void pageFrame()
    {
        kittest::ThemedRoot root(AppThemeMode::dark, {1500, 700});
        // The navigator is shared by the whole process, so it is emptied first; the page then has
        // nothing to go back to.
        navigation::setNavigator({});
        auto *content = new QWidget;
        content->setMinimumHeight(50);
        auto *screen = new AppScreen({.title = Text("Sites")}, {content}, root.widget.get());
        screen->setGeometry(root.widget->rect());
        root.widget->show();
        QVERIFY(!screen->showsLeadingButton());
        // The column and the width kept for the scroll bar beside it make the cap.
        QCOMPARE(screen->content()->width() + screen->scrollArea()->verticalScrollBar()->width(), 1264);
        QCOMPARE(content->width(), 1200);
        // The column is centred in the whole 1500 px, which leaves 118 on the left, plus 32 of
        // padding: 150.
        QCOMPARE(content->mapTo(screen, QPoint(0, 0)).x(), (1500 - 1264) / 2 + 32);

        navigation::setNavigator({.canClose = [](const QWidget *) { return true; }});
        // The navigator changed after the page was built, so the page is told to look again.
        screen->refreshLeading();
        QVERIFY(screen->showsLeadingButton());
        auto *modal = new AppScreen({.title = Text("Switch"), .modal = true}, {}, root.widget.get());
        // With the navigator empty once more, the modal page still keeps its button, and its icon
        // is a cross for closing.
        navigation::setNavigator({});
        modal->refreshLeading();
        QVERIFY(modal->showsLeadingButton());
        QCOMPARE(modal->leadingButton()->icon().name, QStringLiteral("close"));
    }

    // A page that grows past the window gets its scroll bar in the width kept for it: the
    // page is not laid out again narrower, nothing on it moves, and nothing is under the bar.
    // Where it fits, the page stands as wide and where it stood without a bar.
    void pageKeepsItsWidthWhenTheBarComes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<AppThemeMode>("mode");
        QTest::newRow("1360 dark") << 1360 << AppThemeMode::dark;
        QTest::newRow("1360 light") << 1360 << AppThemeMode::light;
        QTest::newRow("980 dark") << 980 << AppThemeMode::dark;
        QTest::newRow("980 light") << 980 << AppThemeMode::light;
    }
    void pageKeepsItsWidthWhenTheBarComes()
    {
        QFETCH(int, width);
        QFETCH(AppThemeMode, mode);
        kittest::ThemedRoot root(mode, {width, 700});
        navigation::setNavigator({});
        auto *block = new GrowingBlock;
        auto *screen = new AppScreen({.title = Text("Sites")}, {block}, root.widget.get());
        screen->setGeometry(root.widget->rect());
        root.widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(root.widget.get()));
        QScrollBar *bar = screen->scrollArea()->verticalScrollBar();
        // The 980 window lies below the cap and is used whole. The 1360 one is capped at 1264,
        // with 48 px left on each side.
        const int columnWidth = std::min(width, 1264);
        // The page's insets from a column of at most 1264 centred in the page's whole width
        // (the centring stretches may take a pixel of an uncapped column).
        const QRect inset((width - columnWidth) / 2 + int(metrics::pagePadLeft), int(metrics::topBarHeight + metrics::pagePadTop),
                          columnWidth - int(metrics::pagePadLeft + metrics::pagePadRight), 40);
        QTRY_COMPARE(block->height(), 40);
        // Taken while the page still fits. It is the reference for the position and width after
        // the growth.
        const QRect fits(block->mapTo(screen, QPoint(0, 0)), block->size());
        QVERIFY2(std::abs(fits.left() - inset.left()) <= 1 && std::abs(fits.right() - inset.right()) <= 1 && fits.top() == inset.top(),
                 qPrintable(QStringLiteral("%1,%2 %3 wide").arg(fits.x()).arg(fits.y()).arg(fits.width())));
        QCOMPARE(bar->maximum(), 0);
        // The bar's strip shows the page while there is nothing to scroll.
        const QColor page = KitPalette::of(screen).pageBg;
        QVERIFY(near(kittest::pixel(screen, QPoint(width - 5, 400)), page, 2));

        // 100 rows make 4000 px, far more than the 700 px window. updateGeometry tells the layout
        // that the block's size hint has changed.
        block->rows = 100;
        block->updateGeometry();
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE(block->height(), 4000);
        QCOMPARE(block->mapTo(screen, QPoint(0, 0)), fits.topLeft());
        // A single entry proves that the block was never given another width, not even for a
        // moment while the bar appeared.
        QCOMPARE(block->widths, QList<int>{fits.width()});
        QVERIFY(bar->isVisible());
        // Both points are mapped to the screen widget, so the block's right edge and the bar's
        // left edge share one coordinate system.
        QVERIFY(block->mapTo(screen, QPoint(block->width(), 0)).x() <= bar->mapTo(screen, QPoint(0, 0)).x());
    }

    void listsAndEmptyStates()
    {
        kittest::ThemedRoot root;
        // An explicit chevron setting wins over the tap callback in both directions: a tappable
        // row can hide it, and a plain row can show it.
        AppListItem tapNoChevron({.title = "a", .onTap = [] {}, .chevron = false});
        QVERIFY(!tapNoChevron.showsChevron());
        AppListItem chevronOnly({.title = "b", .chevron = true});
        QVERIFY(chevronOnly.showsChevron());
        // Danger recolours title, icon and hue together, with no colour set by the caller.
        AppListItem danger({.title = "Delete", .icon = "delete", .danger = true});
        QCOMPARE(danger.titleColor(), AppTheme::dark().danger);
        QCOMPARE(danger.iconColor(), AppTheme::dark().danger);
        QCOMPARE(danger.effectiveHue(), Hue::danger);

        ListGroup one(std::nullopt, {new AppListItem({.title = "x"})});
        QCOMPARE(one.dividerCount(), 0);
        // Dividers stand between rows only: three rows give two, one row gives none.
        ListGroup three(Text("Group"), {new AppListItem({.title = "x"}), new AppListItem({.title = "y"}), new AppListItem({.title = "z"})});
        QCOMPARE(three.dividerCount(), 2);

        // A label without a callback is no action, and an empty text counts as no text, so neither
        // leaves an empty slot.
        EmptyState noAction({.icon = "inbox", .title = "Nothing", .text = Text(""), .actionLabel = Text("Add")});
        QVERIFY(!noAction.hasAction());
        QVERIFY(!noAction.hasText());
        EmptyState withAction({.icon = "inbox", .title = "Nothing", .actionLabel = Text("Add"), .onAction = [] {}});
        QVERIFY(withAction.hasAction());
    }

    // A tall strip filled band by band, and a scroll bar's thumb with only its ends
    // rasterised, leave the pixels of one fill and of one antialiased rounded rectangle,
    // over a background that differs in every pixel, in the window's formats.
    void tallFillsKeepThePixelsOfOneFill_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<qreal>("thick");
        QTest::addColumn<int>("height");
        // Two formats, two widths and seven heights give 28 cases.
        for (int format : {int(QImage::Format_ARGB32_Premultiplied), int(QImage::Format_RGB32)}) {
            const char *name = format == QImage::Format_RGB32 ? "opaque" : "premultiplied";
            for (qreal thick : {4.0, 6.0})
                for (int height : {9, 13, 95, 96, 97, 130, 700}) // short, at the bands' edges, page-tall
                    QTest::addRow("%s, %g px, %d rows", name, thick, height) << format << thick << height;
        }
    }
    void tallFillsKeepThePixelsOfOneFill()
    {
        QFETCH(int, format);
        QFETCH(qreal, thick);
        QFETCH(int, height);
        // Eight rows more than the strip: it starts at row 3 and leaves 5 below, so painting past
        // either end would show.
        QImage base(16, height + 8, QImage::Format(format));
        for (int y = 0; y < base.height(); ++y)
            for (int x = 0; x < base.width(); ++x)
                base.setPixel(x, y, qRgba((x * 37 + y * 11) % 256, (y * 53) % 256, (x * y * 7) % 256, 255));
        // Translucent ink matters: a row painted twice where two bands meet would come out darker,
        // which opaque ink would hide.
        const QColor ink(120, 140, 160, 90);
        // Leaves 2 px free on the right and keeps clear of the 1 px strip at x 1: a 4 px thumb
        // starts at x 10, a 6 px one at x 8.
        const QRectF thumb(16 - thick - 2, 3, thick, height);

        QImage once = base.copy(), banded = base.copy();
        {
            // Draws the reference the plain way. The strip is filled before antialiasing is
            // switched on, and each painter ends with its block, before the images are compared.
            QPainter p(&once);
            p.fillRect(QRectF(1, 3, 1, height), ink);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawRoundedRect(thumb, thick / 2, thick / 2);
        }
        {
            // The painter is left at its defaults, so fillVerticalPill has to arrange its own pen,
            // brush and smoothing.
            QPainter p(&banded);
            ui::fillTall(p, QRectF(1, 3, 1, height), ink);
            ui::fillVerticalPill(p, thumb, ink);
        }
        // Compares the images exactly, without the tolerance that near() allows.
        QCOMPARE(banded, once);
    }
};

QM_TEST_MAIN(ComponentsTest)
#include "components_test.moc"
