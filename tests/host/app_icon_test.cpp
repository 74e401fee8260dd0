/*
 * Checks the icon engine against the PNG files on disk: which file it picks for a wanted size,
 * what size it gives back and whether the pixels are right. The data rows drive one test through
 * sourceSize(), actualSize() and pixmap(), which have to agree. The other tests cover the finished
 * application icon and an engine without usable files.
 */
#include "test_main.h"
#include "app_icon.h"
#include <QImage>
#include <QPixmap>
#include <QTest>

using host::AppIconEngine;

// The window icon reads the committed PNGs of each size when asked.
class AppIconTest : public QObject {
    Q_OBJECT
    static QString pattern() { return QStringLiteral(QM_ICON_DIR "/quillmor-%1.png"); }

private Q_SLOTS:
    void servesEachSizeFromTheFileThatFits_data()
    {
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<int>("source");
        QTest::addColumn<QSize>("given");
        QTest::newRow("a file's own size") << QSize(32, 32) << 32 << QSize(32, 32);
        // The 48 px picture is scaled down to 40, as the 32 px one would have to be enlarged.
        QTest::newRow("between two files: the larger") << QSize(40, 40) << 48 << QSize(40, 40);
        QTest::newRow("below the smallest") << QSize(8, 8) << 16 << QSize(8, 8);
        QTest::newRow("above the largest: not blown up") << QSize(256, 256) << 128 << QSize(128, 128);
        // The file is the one for 64, yet the picture is 20 by 20, so that it stays square and
        // fits the wanted area.
        QTest::newRow("not square: the shorter side") << QSize(64, 20) << 64 << QSize(20, 20);
    }
    void servesEachSizeFromTheFileThatFits()
    {
        QFETCH(QSize, wanted);
        QFETCH(int, source);
        QFETCH(QSize, given);
        AppIconEngine engine(pattern(), host::windowIconSizes());
        QCOMPARE(engine.sourceSize(wanted), source);
        QCOMPARE(engine.actualSize(wanted, QIcon::Normal, QIcon::Off), given);
        const QPixmap pm = engine.pixmap(wanted, QIcon::Normal, QIcon::Off);
        QCOMPARE(pm.size(), given);
        // This holds for the rows 32 and 256 only. Scaled pictures have no file to compare with,
        // so just their size is checked.
        if (given.width() == source) {
            // Unscaled, it is the file's picture itself.
            const QImage file = QImage(pattern().arg(source)).convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(pm.toImage().convertToFormat(QImage::Format_ARGB32), file);
        }
    }

    // The window system is offered the small sizes only; the 256 and 512 px files are for
    // the theme icons.
    void offersTheWindowSizesOnly()
    {
        const QIcon icon = host::applicationIcon();
        QList<QSize> expected;
        for (int s : {16, 24, 32, 48, 64, 128})
            expected << QSize(s, s);
        // The lists are compared in order, so the sizes have to come smallest first.
        QCOMPARE(icon.availableSizes(), expected);
        QCOMPARE(QIcon(icon).availableSizes(), expected); // a copy shares the engine
        QVERIFY(!icon.isNull());
    }

    void aMissingFileGivesNoPixmap()
    {
        AppIconEngine engine(QStringLiteral(QM_ICON_DIR "/absent-%1.png"), {16, 32});
        QVERIFY(engine.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).isNull());
        // With no sizes at all there is no file to choose, and the size given is the invalid
        // QSize(), not 0 by 0.
        AppIconEngine none(pattern(), {});
        QCOMPARE(none.actualSize(QSize(16, 16), QIcon::Normal, QIcon::Off), QSize());
        QVERIFY(none.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).isNull());
    }
};

QM_TEST_MAIN(AppIconTest)
#include "app_icon_test.moc"
