/*
 * Pins how two version texts are ordered and when a version counts as below a minimum. A row gives
 * two texts and the sign expected, and the check runs both ways round. The rows settle the odd
 * input: the first dash cuts off the rest, a short version is filled up with zeros, and a piece
 * that is not a plain number within range counts as 0. The minimum may be absent or empty, and
 * then the version is not below it.
 */
#include "test_main.h"
#include "core/version.h"
#include <QtTest>

using namespace qm;

class VersionTest : public QObject {
    Q_OBJECT
private slots:
    void compare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("minor 10 above 9") << "1.10.0"
                                          << "1.9.9" << 1;
        QTest::newRow("missing position counts 0") << "1.2"
                                                   << "1.2.0" << 0;
        QTest::newRow("pre-release cut") << "1.2.0-beta"
                                         << "1.2.0" << 0;
        QTest::newRow("numeric, not text") << "2"
                                           << "10" << -1;
        QTest::newRow("non-number piece") << "1.x"
                                          << "1.0" << 0;
        // The third piece is "3+4", which is no number and counts as 0, so this version equals
        // 1.2.0 and falls below 1.2.1 in the next row.
        QTest::newRow("build metadata kept") << "1.2.3+4"
                                             << "1.2.0" << 0;
        QTest::newRow("build metadata below") << "1.2.3+4"
                                              << "1.2.1" << -1;
        QTest::newRow("equal") << "3.4.5"
                               << "3.4.5" << 0;
        QTest::newRow("below") << "1.3.2"
                               << "1.4" << -1;
        QTest::newRow("empty vs zero") << ""
                                       << "0.0" << 0;
        QTest::newRow("empty vs one") << ""
                                      << "1" << -1;
        QTest::newRow("only first dash cuts") << "2.0-rc-1"
                                              << "2.0" << 0;
        QTest::newRow("signs are not digits") << "1.+5"
                                              << "1.0" << 0;
        QTest::newRow("beyond 64 bits counts 0") << "1.99999999999999999999999"
                                                 << "1.0" << 0;
    }
    void compare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(version::compareVersions(a, b), expected);
        // Swapping the sides must only flip the sign; a comparison that treats its two arguments
        // differently fails here.
        QCOMPARE(version::compareVersions(b, a), -expected);
    }

    void isBelow()
    {
        QVERIFY(!version::isBelow("1.3.2", std::nullopt));
        QVERIFY(!version::isBelow("1.3.2", QString()));
        QVERIFY(!version::isBelow("1.3.2", QString("")));
        QVERIFY(version::isBelow("1.3.2", QString("1.3.10")));
        QVERIFY(!version::isBelow("1.3.2", QString("1.3.2-beta")));
        QVERIFY(!version::isBelow("1.4", QString("1.3.9")));
    }
};

QM_TEST_GUILESS_MAIN(VersionTest)
#include "version_test.moc"
