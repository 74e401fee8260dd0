#include "test_main.h"
#include "ui/assets.h"
#include "ui/fonts.h"
#include "ui/icon.h"
#include "ui/kit_widget.h"
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <algorithm>

namespace {

QImage iconShot(const qm::ui::Icon &icon, qreal size)
{
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    qm::ui::paintIcon(&p, QRectF(image.rect()), icon, size, Qt::black);
    return image;
}

// Columns that carry any ink.
int inkWidth(const QImage &image)
{
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < left ? 0 : right - left + 1;
}

} // namespace

// The program's fonts registered on a thread of their own while the start-up goes on: the
// first kit widget finds them, under the names the pages ask for.
class FontsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void preloadedFontsServeTheFirstWidget()
    {
        qm::ui::assets::setRoot(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + QStringLiteral("/app/assets"));
        qm::ui::fonts::preload();
        qm::ui::fonts::preload(); // a second call starts nothing more
        qm::ui::KitWidget first;  // waits for what is left
        QVERIFY(qm::ui::fonts::loaded());
        QVERIFY(qm::ui::fonts::load());

        const QStringList families = QFontDatabase::families();
        for (const QString &family :
             {qm::ui::fonts::sansFamily(), qm::ui::fonts::monoFamily(), qm::ui::fonts::iconFamily(false), qm::ui::fonts::iconFamily(true)})
            QVERIFY2(families.contains(family), qPrintable(family));
        QCOMPARE(QFontInfo(qm::ui::fonts::sans(14, qm::ui::TextWeight::semibold)).family(), qm::ui::fonts::sansFamily());
        QVERIFY(qm::ui::fonts::monoFamily().startsWith(QStringLiteral("Geist Mono")));
    }

    // An icon looks the same at its size whatever was painted before it, in either set
    // and at any other size, and is drawn at the size asked for.
    void iconsKeepTheirLookAtEverySize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("outlined");
        QTest::addColumn<qreal>("size");
        QTest::newRow("filled, 14 px") << QStringLiteral("bolt") << false << 14.0;
        QTest::newRow("outlined, 19 px") << QStringLiteral("home") << true << 19.0;
        QTest::newRow("filled twin, 19 px") << QStringLiteral("home") << false << 19.0;
        QTest::newRow("between whole pixels") << QStringLiteral("description") << false << 18.8;
        QTest::newRow("large") << QStringLiteral("check_circle") << true << 40.0;
    }
    void iconsKeepTheirLookAtEverySize()
    {
        QFETCH(QString, name);
        QFETCH(bool, outlined);
        QFETCH(qreal, size);
        QVERIFY(qm::ui::fonts::load());
        const qm::ui::Icon icon(name, outlined);
        QVERIFY(qm::ui::iconResolves(icon));
        const QImage first = iconShot(icon, size);
        QVERIFY(inkWidth(first) > 0);
        for (qreal other : {12.0, 19.0, 19.2, 24.0, 40.0}) {
            iconShot(qm::ui::Icon(name, !outlined), other);
            iconShot(icon, other);
        }
        QCOMPARE(iconShot(icon, size), first);
        QVERIFY(iconShot(qm::ui::Icon(name, !outlined), size) != first);
        const double grown = double(inkWidth(iconShot(icon, 2 * size))) / inkWidth(first);
        QVERIFY2(grown > 1.8 && grown < 2.2, qPrintable(QString::number(grown)));
    }
};

QM_TEST_MAIN(FontsTest)
#include "fonts_test.moc"
