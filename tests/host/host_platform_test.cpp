/*
 * Checks the host's plain helpers with fixed inputs: UTF-16 to UTF-8 conversion, the program's
 * arguments and the scaling of the window rectangle. The data rows hold input and expected output,
 * and the test of the same name runs once for each row. Nothing is shared between the tests.
 */
#include "test_main.h"
#include "platform.h"
#include <QTest>

using host::platform::WindowRect;

class HostPlatformTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wideToUtf8_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("isNull");
        QTest::addColumn<QByteArray>("expected");
        // The flag is needed because utf16() of a null QString still points at a terminator; the
        // test passes nullptr itself when it is set.
        QTest::newRow("null") << QString() << true << QByteArray();
        QTest::newRow("empty") << QString("") << false << QByteArray();
        QTest::newRow("ascii") << QString("quillmor://sites/7") << false << QByteArray("quillmor://sites/7");
        QTest::newRow("turkish") << QString::fromUtf8("ğüşıöç İ") << false << QByteArray("ğüşıöç İ");
        QTest::newRow("surrogate pair") << QString::fromUtf8("a😀b") << false << QByteArray("a😀b");
        // Half a surrogate pair makes the whole result empty: the valid "a" and "b" are not kept
        // either. Callers cannot tell this from empty input.
        QTest::newRow("lone high") << (QString("a") + QChar(0xD83D) + QString("b")) << false << QByteArray();
        QTest::newRow("lone low") << (QString("a") + QChar(0xDE00)) << false << QByteArray();
        QTest::newRow("high at end") << (QString("a") + QChar(0xD83D)) << false << QByteArray();
    }
    void wideToUtf8()
    {
        QFETCH(QString, input);
        QFETCH(bool, isNull);
        QFETCH(QByteArray, expected);
        const auto out = host::platform::wideToUtf8(isNull ? nullptr : reinterpret_cast<const char16_t *>(input.utf16()));
        QCOMPARE(QByteArray::fromStdString(out), expected);
    }
    void wideToUtf8CutsAt32767Units()
    {
        const QString longArg(40000, QLatin1Char('x'));
        const auto out = host::platform::wideToUtf8(reinterpret_cast<const char16_t *>(longArg.utf16()));
        QCOMPARE(out.size(), std::size_t(32767));
        // A surrogate pair across the cut is dropped whole, not turned into a failure.
        QString straddling(32766, QLatin1Char('x'));
        // The pair takes units 32766 and 32767 counted from 0, so a cut after 32767 units would
        // keep only its first half. The result therefore ends one unit earlier.
        straddling += QString::fromUtf8("😀tail");
        const auto cut = host::platform::wideToUtf8(reinterpret_cast<const char16_t *>(straddling.utf16()));
        QCOMPARE(cut.size(), std::size_t(32766));
    }

    void arguments_data()
    {
        QTest::addColumn<QStringList>("argv");
        QTest::addColumn<QStringList>("expected");
        // The first entry is the program itself and is left out of the result.
        QTest::newRow("program only") << QStringList{"/opt/quillmor"} << QStringList{};
        QTest::newRow("link") << QStringList{"/opt/quillmor", "quillmor://sites/1"} << QStringList{"quillmor://sites/1"};
        QTest::newRow("kept in order, empty kept") << QStringList{"q", "b", "", "ç d"} << QStringList{"b", "", "ç d"};
    }
    void arguments()
    {
        QFETCH(QStringList, argv);
        QFETCH(QStringList, expected);
        // storage owns the bytes that raw points into, so it has to outlive the call. The loop
        // below takes references, because data() on a copy would point into memory freed with that
        // copy.
        std::vector<QByteArray> storage;
        std::vector<char *> raw;
        for (const QString &a : argv)
            storage.push_back(a.toUtf8());
        for (auto &s : storage)
            raw.push_back(s.data());
        QStringList got;
        for (const auto &a : host::platform::collectCommandLineArguments(int(raw.size()), raw.data()))
            got << QString::fromStdString(a);
        QCOMPARE(got, expected);
    }

    void windowRect_data()
    {
        QTest::addColumn<unsigned>("dpi");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("96") << 96u << QRect(10, 10, 1360, 860);
        // The factor is 120 / 96 = 1.25: 10 becomes 12.5 and is cut to 12, while 1360 gives 1700
        // and 860 gives 1075.
        QTest::newRow("120") << 120u << QRect(12, 12, 1700, 1075);
        QTest::newRow("144") << 144u << QRect(15, 15, 2040, 1290);
        // At 1.75 the position is 17.5. Rounding to the nearest would give 18, so this row proves
        // that the fraction is cut off.
        QTest::newRow("168 truncates") << 168u << QRect(17, 17, 2380, 1505);
    }
    void windowRect()
    {
        QFETCH(unsigned, dpi);
        QFETCH(QRect, expected);
        const WindowRect r = host::platform::scaleWindowRect(dpi, 10, 10, 1360, 860);
        QCOMPARE(QRect(r.x, r.y, r.width, r.height), expected);
    }
};

QM_TEST_GUILESS_MAIN(HostPlatformTest)
#include "host_platform_test.moc"
