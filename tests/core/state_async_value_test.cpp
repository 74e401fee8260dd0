// AsyncValue: which flags and which data each transition leaves.
#include "test_main.h"
#include "core/state/async_value.h"
#include <QTest>
#include <stdexcept>

using qm::state::AsyncValue;

namespace {

// Applies "data:N", "reload", "fail:TEXT" in order to a fresh (loading) value.
AsyncValue<int> play(const QStringList &steps)
{
    AsyncValue<int> v;
    for (const QString &step : steps) {
        // Data starts from nothing, while the two other steps derive from the value so far; that
        // is how "data:1", "reload", "fail:down" ends with both 1 and the error.
        if (step.startsWith(u"data:"))
            v = AsyncValue<int>::data(step.mid(5).toInt());
        else if (step == u"reload")
            v = v.toLoading();
        else if (step.startsWith(u"fail:"))
            v = v.withError(std::make_exception_ptr(std::runtime_error(step.mid(5).toStdString())));
    }
    return v;
}

// Needs a value with an error, since rethrowing a null exception_ptr is undefined; transitions()
// compares hasError() first, and a mismatch ends the test before this call.
QString errorText(const AsyncValue<int> &v)
{
    try {
        std::rethrow_exception(v.error());
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

class StateAsyncValueTest : public QObject {
    Q_OBJECT

private slots:
    void transitions_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("refreshing");
        QTest::addColumn<int>("value"); // -1: none
        QTest::addColumn<QString>("error");

        QTest::newRow("first load") << QStringList{} << true << false << -1 << QString();
        QTest::newRow("loaded") << QStringList{"data:1"} << false << false << 1 << QString();
        // Refreshing means loading with data at hand: true here, false for the first load and for
        // the reload after a first failure, which have none.
        QTest::newRow("reload keeps the data") << QStringList{"data:1", "reload"} << true << true << 1 << QString();
        QTest::newRow("failed reload keeps the data") << QStringList{"data:1", "reload", "fail:down"} << false << false << 1 << "down";
        QTest::newRow("reload after a failure drops the error")
            << QStringList{"data:1", "reload", "fail:down", "reload"} << true << true << 1 << QString();
        QTest::newRow("new data replaces data and error")
            << QStringList{"data:1", "reload", "fail:down", "reload", "data:2"} << false << false << 2 << QString();
        QTest::newRow("first load failed") << QStringList{"fail:down"} << false << false << -1 << "down";
        QTest::newRow("reload after a first failure") << QStringList{"fail:down", "reload"} << true << false << -1 << QString();
    }

    void transitions()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, loading);
        QFETCH(bool, refreshing);
        QFETCH(int, value);
        QFETCH(QString, error);

        const AsyncValue<int> v = play(steps);
        QCOMPARE(v.isLoading(), loading);
        QCOMPARE(v.isRefreshing(), refreshing);
        // The table marks absence in the columns themselves, -1 for no value and an empty text for
        // no error, so rows need data of 0 or more and failures with a text.
        QCOMPARE(v.hasValue(), value >= 0);
        QCOMPARE(v.hasError(), !error.isEmpty());
        if (value >= 0)
            QCOMPARE(v.value(), value);
        if (!error.isEmpty())
            QCOMPARE(errorText(v), error);
        // The fallback equals the table's mark for no value, so one comparison serves both kinds
        // of row.
        QCOMPARE(v.valueOr(-1), value);
    }

    void valueWithoutDataThrows()
    {
        // Loading: a logic error; failed: the failure itself.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, AsyncValue<int>().value());
        // out_of_range is itself a logic_error; asking for the derived type shows that value()
        // throws the stored failure and not the error of the loading case.
        const auto failed = AsyncValue<int>::failure(std::make_exception_ptr(std::out_of_range("gone")));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, failed.value());
    }

    void sameAs_data()
    {
        QTest::addColumn<QStringList>("a");
        QTest::addColumn<QStringList>("b");
        QTest::addColumn<bool>("same");
        // History does not count: "data:1" followed by "data:3" equals a value that got 3 straight
        // away.
        QTest::newRow("equal data") << QStringList{"data:3"} << QStringList{"data:1", "data:3"} << true;
        QTest::newRow("other data") << QStringList{"data:3"} << QStringList{"data:4"} << false;
        QTest::newRow("reloading is a change") << QStringList{"data:3"} << QStringList{"data:3", "reload"} << false;
        QTest::newRow("both loading") << QStringList{} << QStringList{} << true;
        // Two failures are two events, even with the same text.
        QTest::newRow("another failure") << QStringList{"fail:x"} << QStringList{"fail:x"} << false;
    }

    void sameAs()
    {
        QFETCH(QStringList, a);
        QFETCH(QStringList, b);
        QFETCH(bool, same);
        // play() runs once for each side, so two "fail:x" hold separate exception objects.
        QCOMPARE(play(a).sameAs(play(b)), same);
    }
};

QM_TEST_GUILESS_MAIN(StateAsyncValueTest)
#include "state_async_value_test.moc"
