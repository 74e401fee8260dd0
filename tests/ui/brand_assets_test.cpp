// The committed brand files: the app mark and the tray icon with its four sizes.
#include "test_main.h"
#include "kit_test_support.h"
#include "ui/assets.h"
#include "ui/brand/brand_mark.h"
#include <QImageReader>
#include <QtTest>

using namespace qm::ui;

class BrandAssetsTest : public QObject {
    Q_OBJECT
    QString dir() const { return qEnvironmentVariable("QM_TEST_SOURCE_DIR") + "/app/assets"; }

private slots:
    void markIsASquareImageInTheProductColours()
    {
        const QImage mark(dir() + "/brand/brand-mark.png");
        QVERIFY(!mark.isNull());
        QCOMPARE(mark.size(), QSize(512, 512));
        // Lime tile, dark ink of the "Q" ring on the left of its centre.
        const QColor tile = mark.pixelColor(40, 40);
        QVERIFY(tile.green() > 200 && tile.blue() < 140);
        const QColor ink = mark.pixelColor(int(512 * 0.46 - 512 * 0.235), int(512 * 0.46));
        QVERIFY2(ink.lightness() < 60, qPrintable(ink.name()));
        // As the kit paints it: read at the size asked for and cut to its rounded square.
        assets::setRoot(dir());
        for (int px : {28, 64}) {
            const QImage cut = brand::cutMark(px);
            QCOMPARE(cut.size(), QSize(px, px));
            QCOMPARE(cut.pixelColor(0, 0).alpha(), 0);
            QCOMPARE(cut.pixelColor(px - 1, px - 1).alpha(), 0);
            const QColor cutTile = cut.pixelColor(px / 8, px * 5 / 8);
            QVERIFY2(cutTile.alpha() == 255 && cutTile.green() > 200 && cutTile.blue() < 140, qPrintable(cutTile.name()));
        }
        QVERIFY(brand::cutMark(0).isNull());
    }

    // Read on a thread of its own at start-up: the size asked for then comes from there,
    // the same mark; another size is still read when it is asked for.
    void aPreloadedMarkIsTheMarkAtItsSize()
    {
        assets::setRoot(dir());
        brand::preloadMark(40);
        const QImage other = brand::cutMark(41);
        QCOMPARE(other.size(), QSize(41, 41));
        const QImage cut = brand::cutMark(40);
        QCOMPARE(cut.size(), QSize(40, 40));
        QCOMPARE(cut.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(cut.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(cut.pixelColor(39, 39).alpha(), 0);
        const QColor tile = cut.pixelColor(5, 25);
        QVERIFY2(tile.alpha() == 255 && tile.green() > 200 && tile.blue() < 140, qPrintable(tile.name()));
        QCOMPARE(brand::cutMark(40), cut);
    }

    void trayIconHoldsFourSizesWithTransparentCorners()
    {
        QImageReader reader(dir() + "/brand/tray.ico");
        QVERIFY(reader.canRead());
        QCOMPARE(reader.imageCount(), 4);
        QList<int> sizes;
        for (int i = 0; i < reader.imageCount(); ++i) {
            QVERIFY(reader.jumpToImage(i));
            const QImage img = reader.read();
            QVERIFY(!img.isNull());
            QCOMPARE(img.width(), img.height());
            sizes << img.width();
            QCOMPARE(img.pixelColor(0, 0).alpha(), 0);
            QCOMPARE(img.pixelColor(img.width() / 2, img.height() / 6).alpha(), 255);
        }
        QCOMPARE(sizes, QList<int>({16, 24, 32, 48}));
    }
};

QM_TEST_MAIN(BrandAssetsTest)
#include "brand_assets_test.moc"
