#pragma once
#include <QApplication>
#include <QCoreApplication>
#include <QtTest>

// The tests of a folder share one program, so their sources compile together; each test
// still runs alone in a process of its own: the first argument names its source file.
namespace qmtest {

using TestRun = int (*)(int argc, char **argv);
// Registers the test of the source file `file`; its name up to the first dot is the key.
bool registerTest(const char *file, TestRun run);

// The turns already due once the test and its fixtures have gone: what their views and
// clients ended (a sheet's answer, a page's result, a cell's one-turn wait) resumes there
// and runs to its end, before the application goes and takes those turns with it.
void runDueTurns();

template <class TestObject, class App>
int runTest(const char *file, int argc, char **argv)
{
    QTest::Internal::callInitMain<TestObject>();
    App app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    int code = 0;
    {
        TestObject test;
        QTest::setMainSourcePath(file);
        code = QTest::qExec(&test, argc, argv);
    }
    runDueTurns();
    return code;
}

} // namespace qmtest

#define QM_TEST_REGISTER_(TestObject, App)                                                                                                 \
    namespace {                                                                                                                            \
    const bool qmRegistered##TestObject =                                                                                                  \
        qmtest::registerTest(__FILE__, [](int argc, char **argv) { return qmtest::runTest<TestObject, App>(__FILE__, argc, argv); });      \
    }

// In place of QTEST_MAIN and QTEST_GUILESS_MAIN.
#define QM_TEST_MAIN(TestObject) QM_TEST_REGISTER_(TestObject, QApplication)
#define QM_TEST_GUILESS_MAIN(TestObject) QM_TEST_REGISTER_(TestObject, QCoreApplication)
