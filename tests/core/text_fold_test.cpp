// The search fold: the four i's of Turkish read as one letter, whatever the system's
// locale; everything else as plain lower case.
#include "test_main.h"
#include "core/text_fold.h"
#include <QLocale>
#include <QtTest>

class TextFoldTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void fold_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        for (const char *locale : {"tr_TR", "en_US"}) {
            const auto row = [locale](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", locale, name) << QString::fromLatin1(locale);
            };
            row("capital dotted İ") << QStringLiteral("İzmir") << QStringLiteral("izmir");
            row("dotless ı") << QStringLiteral("ılık su") << QStringLiteral("ilik su");
            row("capital I") << QStringLiteral("ILIK") << QStringLiteral("ilik");
            row("all four") << QStringLiteral("IıİiŞ") << QStringLiteral("iiiiş");
            // A capital İ sent decomposed (I + combining dot above) folds as the composed one.
            row("decomposed İ") << QStringLiteral("I\u0307stanbul") << QStringLiteral("istanbul");
            // A dot above that belongs to no i stays.
            row("dot above on another letter") << QStringLiteral("A\u0307") << QStringLiteral("a\u0307");
            row("other Turkish letters: lower case only") << QStringLiteral("ÇĞÖŞÜ") << QStringLiteral("çğöşü");
            row("ASCII") << QStringLiteral("Lale OTEL 42") << QStringLiteral("lale otel 42");
            row("empty") << QString() << QString();
        }
    }

    void fold()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(qm::text::searchFold(text), folded);
    }
};

QM_TEST_GUILESS_MAIN(TextFoldTest)
#include "text_fold_test.moc"
