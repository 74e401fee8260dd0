// Log lines: each area logs in its category "qm.<area>", so that QT_LOGGING_RULES filters
// it (this test runs with "qm.sites.warning=false"), and each line still begins with its
// area in brackets.
#include "test_main.h"
#include "core/async.h"
#include "core/navigation.h"
#include <QtTest>
#include <stdexcept>

using namespace qm;

namespace {

struct LoggedLine {
    QString category;
    QString text;
};

QList<LoggedLine> g_loggedLines;

void recordLoggedLine(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    g_loggedLines.append({QString::fromLatin1(context.category), text});
}

QCoro::Task<> failingWork(QString what)
{
    throw std::runtime_error(what.toStdString());
    co_return;
}

} // namespace

class LoggingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linesFollowTheRulesOfTheirArea_data()
    {
        QTest::addColumn<QString>("area");     // a detached failure's; "links": a navigation without a router
        QTest::addColumn<QString>("category"); // empty: nothing logged
        QTest::addColumn<QString>("text");
        QTest::newRow("a failure of the area ruled off") << "sites"
                                                         << ""
                                                         << "";
        QTest::newRow("a failure of another area") << "todo"
                                                   << "qm.todo"
                                                   << "[todo] broke";
        QTest::newRow("a failure of an area with a dash") << "verify-email"
                                                          << "qm.verify-email"
                                                          << "[verify-email] broke";
        QTest::newRow("a fixed area's line") << "links"
                                             << "qm.links"
                                             << "[links] no router to open /nowhere";
    }
    void linesFollowTheRulesOfTheirArea()
    {
        QFETCH(QString, area);
        QFETCH(QString, category);
        QFETCH(QString, text);
        QCOMPARE(qEnvironmentVariable("QT_LOGGING_RULES"), QStringLiteral("qm.sites.warning=false"));
        g_loggedLines.clear();
        const QtMessageHandler before = qInstallMessageHandler(&recordLoggedLine);
        if (area == QLatin1String("links"))
            navigation::go(QStringLiteral("/nowhere"));
        else
            async::detach(failingWork(QStringLiteral("broke")), area);
        qInstallMessageHandler(before);
        // Both log at once: the work fails before its first suspension, the navigation has no router.
        if (category.isEmpty()) {
            QCOMPARE(g_loggedLines.size(), 0);
            return;
        }
        QCOMPARE(g_loggedLines.size(), 1);
        QCOMPARE(g_loggedLines.first().category, category);
        QCOMPARE(g_loggedLines.first().text, text);
    }
};

QM_TEST_GUILESS_MAIN(LoggingTest)
#include "logging_test.moc"
