// The shared pieces of the screens: the lazy card grid and the wide-layout watch.
#include "test_main.h"
#include "features/shared/wide_watch.h"
#include "task_wait.h"
#include "ui/layout/lazy_grid.h"
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using qm::screens::WideWatch;
using qm::ui::LazyGrid;

namespace {

QList<int> indices(const LazyGrid *grid)
{
    QList<int> out;
    for (const QWidget *w : grid->builtTiles())
        out << w->property("index").toInt();
    return out;
}

// Tile i: a label 100 tall showing i; `built` counts the tiles built.
std::function<QWidget *(int)> countedGridTiles(int &built)
{
    return [&built](int i) {
        ++built;
        auto *tile = new QLabel(QString::number(i));
        tile->setProperty("index", i);
        tile->setFixedHeight(100);
        return tile;
    };
}

// A grid of 500 tiles 100 tall in a page 1200 × 600.
struct GridInArea {
    QScrollArea area;
    // Shown, until the page is as tall as all rows once a tile was measured: 167 rows of 100
    // and 166 gaps of 12.
    bool show(LazyGrid *grid)
    {
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(grid);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(1200, 600);
        area.show();
        return qmtest::spinUntil([&] { return grid->height() == 167 * 100 + 166 * 12; }, 2000);
    }
};

} // namespace

class ScreenPiecesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("731") << 731 << 1;
        QTest::newRow("732") << 732 << 2;
        QTest::newRow("1103") << 1103 << 2;
        QTest::newRow("1104") << 1104 << 3;
        QTest::newRow("1900: never more than 3") << 1900 << 3;
    }

    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        LazyGrid grid({.minTileWidth = 360, .maxColumns = 3, .gap = 12}, {.count = 10, .build = [](int) { return new QLabel("x"); }});
        grid.resize(width, 100);
        QCOMPARE(grid.columnCount(), columns);
    }

    // Only the tiles near the visible part exist; scrolling builds the next ones, in order,
    // and drops those far behind.
    void onlyTilesInReach()
    {
        GridInArea area;
        int built = 0;
        const auto build = countedGridTiles(built);
        auto *grid = new LazyGrid({.minTileWidth = 360, .maxColumns = 3, .gap = 12}, {.count = 500, .build = build});
        QVERIFY(area.show(grid));
        QCOMPARE(grid->height(), 167 * 100 + 166 * 12);

        // 600 visible plus 600 ahead: 11 rows of 112, 3 tiles each.
        QCOMPARE(grid->columnCount(), 3);
        QCOMPARE(indices(grid).first(), 0);
        QVERIFY2(indices(grid).size() <= 36, qPrintable(QString::number(indices(grid).size())));

        area.area.verticalScrollBar()->setValue(10000);
        QCoreApplication::processEvents();
        const QList<int> far = indices(grid);
        QVERIFY(!far.contains(0));
        QVERIFY(far.contains(10000 / 112 * 3));
        for (int i = 1; i < far.size(); ++i)
            QCOMPARE(far[i], far[i - 1] + 1);
        QVERIFY(built < 120);
        // A tile sits where its row and column say.
        for (QWidget *w : grid->builtTiles()) {
            const int i = w->property("index").toInt();
            QCOMPARE(w->geometry().top(), (i / 3) * 112);
            QCOMPARE(w->width(), int((grid->width() - 24) / 3.0));
        }
    }

    // With a rebind, new rows go onto the tiles in reach (each index keeps its tile) and
    // scrolling hands the tiles that leave to the rows that come; a tile the rebind refuses
    // gives way to a new one.
    void tilesTakeNewRowsInPlace()
    {
        GridInArea area;
        int built = 0;
        const auto build = countedGridTiles(built);
        const auto rebind = [](QWidget *tile, int i) {
            auto *label = qobject_cast<QLabel *>(tile);
            if (!label || i == 7)
                return false;
            label->setText(QString::number(i));
            label->setProperty("index", i);
            return true;
        };
        auto *grid = new LazyGrid({.minTileWidth = 360, .maxColumns = 3, .gap = 12}, {.count = 500, .build = build, .rebind = rebind});
        QVERIFY(area.show(grid));
        const QList<QWidget *> before = grid->builtTiles();
        QVERIFY(before.size() > 8);
        const int builtBefore = built;

        grid->setRows({.count = 400, .build = build, .rebind = rebind});
        QCoreApplication::processEvents();
        const QList<QWidget *> after = grid->builtTiles();
        QCOMPARE(after.size(), before.size());
        for (QWidget *w : after) {
            const int i = w->property("index").toInt();
            QCOMPARE(static_cast<QLabel *>(w)->text(), QString::number(i));
            if (i == 7)
                QVERIFY(!before.contains(w));
            else
                QCOMPARE(w, before.at(i));
        }
        QCOMPARE(built, builtBefore + 1);

        area.area.verticalScrollBar()->setValue(10000);
        QCoreApplication::processEvents();
        const QList<QWidget *> far = grid->builtTiles();
        QVERIFY(!indices(grid).contains(0));
        for (QWidget *w : far)
            QCOMPARE(static_cast<QLabel *>(w)->text(), w->property("index").toString());
        // Only the tiles beyond those that left are new (half a screen is in reach above too).
        QVERIFY(far.size() > after.size());
        QCOMPARE(built, builtBefore + 1 + int(far.size() - after.size()));
    }

    // With kinds, a new row goes onto a tile that showed a row of its own kind (which then
    // shows or hides nothing), even where the tile at its place was of another kind.
    void tilesTakeRowsOfTheirKind()
    {
        GridInArea area;
        int built = 0;
        const auto build = [&built](int i) {
            ++built;
            auto *tile = new QLabel(QString::number(i));
            tile->setFixedHeight(100);
            return tile;
        };
        const auto rebind = [](QWidget *tile, int i) {
            static_cast<QLabel *>(tile)->setText(QString::number(i));
            return true;
        };
        const auto kind = [](int i) { return i % 2; };
        auto *grid =
            new LazyGrid({.minTileWidth = 360, .maxColumns = 3, .gap = 12}, {.count = 500, .build = build, .rebind = rebind, .kind = kind});
        QVERIFY(area.show(grid));
        const QList<QWidget *> before = grid->builtTiles();
        const int builtBefore = built;

        // Each place's kind flips: every tile moves to a place of its kind.
        const auto flipped = [](int i) { return (i + 1) % 2; };
        grid->setRows({.count = 500, .build = build, .rebind = rebind, .kind = flipped});
        QCoreApplication::processEvents();
        const QList<QWidget *> after = grid->builtTiles();
        for (int i = 0; i < after.size(); ++i) {
            QCOMPARE(static_cast<QLabel *>(after[i])->text(), QString::number(i));
            QCOMPARE(qm::ui::itemKind(after[i]), flipped(i));
        }
        // Only where one kind's tiles ran out is a tile of the other kind taken, never built.
        QCOMPARE(built, builtBefore);
        int sameKind = 0;
        for (int i = 0; i < after.size(); ++i)
            sameKind += before.indexOf(after[i]) % 2 == flipped(i);
        QVERIFY2(sameKind >= after.size() - 1, qPrintable(QString::number(sameKind)));
    }

    void rowsTakeTheTallestTile()
    {
        const auto build = [](int i) {
            auto *tile = new QWidget;
            tile->setMinimumHeight(i == 2 ? 150 : 80);
            return tile;
        };
        LazyGrid grid({.minTileWidth = 100, .maxColumns = 2, .gap = 10}, {.count = 4, .build = build});
        grid.resize(300, 400);
        grid.show();
        QCoreApplication::processEvents();
        for (QWidget *w : grid.builtTiles())
            QCOMPARE(w->height(), 150);
        QCOMPARE(grid.heightForWidth(300), 2 * 150 + 10);
    }

    void wideWatch()
    {
        QWidget window;
        auto *page = new QWidget(&window);
        QList<bool> told;
        auto *watch = new WideWatch(page, [&told](bool wide) { told << wide; }); // owned by the page
        window.resize(1360, 860);
        window.show();
        QCoreApplication::processEvents();
        QVERIFY(watch->isWide());
        QCOMPARE(told, QList<bool>{true});

        window.resize(980, 860); // still wide: the breakpoint is 900
        QCoreApplication::processEvents();
        QCOMPARE(told, QList<bool>{true});
        window.resize(899, 860);
        QCoreApplication::processEvents();
        window.resize(700, 860);
        QCoreApplication::processEvents();
        QCOMPARE(told, (QList<bool>{true, false}));
        QVERIFY(!WideWatch::isWide(page));

        // Moved into another window, it follows that one.
        QWidget other;
        other.resize(1200, 800);
        page->setParent(&other);
        other.show();
        page->show();
        QCoreApplication::processEvents();
        QCOMPARE(told, (QList<bool>{true, false, true}));
        window.resize(1500, 860);
        other.resize(800, 800);
        QCoreApplication::processEvents();
        QCOMPARE(told, (QList<bool>{true, false, true, false}));
    }
};

QM_TEST_MAIN(ScreenPiecesTest)
#include "screen_pieces_test.moc"
