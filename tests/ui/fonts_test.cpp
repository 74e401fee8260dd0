#include "test_main.h"
#include "ui/assets.h"
#include "ui/fonts.h"
#include "ui/kit_widget.h"
#include <QFontDatabase>
#include <QFontInfo>
#include <QTest>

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
};

QM_TEST_MAIN(FontsTest)
#include "fonts_test.moc"
