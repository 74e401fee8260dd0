#include "test_main.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <cstdio>
#include <map>
#include <string>

namespace qmtest {
namespace {

std::map<std::string, TestRun> &registry()
{
    static std::map<std::string, TestRun> tests;
    return tests;
}

} // namespace

void runDueTurns()
{
    // Returns once a pass finds nothing to do; the bound holds only against work that keeps
    // posting more.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2000);
}

bool registerTest(const char *file, TestRun run)
{
    const std::string key = QFileInfo(QString::fromUtf8(file)).baseName().toStdString();
    if (!registry().emplace(key, run).second) {
        std::fprintf(stderr, "two tests share the key %s\n", key.c_str());
        std::abort();
    }
    return true;
}

} // namespace qmtest

int main(int argc, char **argv)
{
    const auto &tests = qmtest::registry();
    const auto found = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (found == tests.end()) {
        std::fprintf(stderr, "usage: %s TEST [QtTest options]\ntests:\n", argc > 0 ? argv[0] : "tests");
        for (const auto &[key, run] : tests)
            std::fprintf(stderr, "  %s\n", key.c_str());
        return 2;
    }
    // The test sees the program's name followed by its own arguments.
    argv[1] = argv[0];
    return found->second(argc - 1, argv + 1);
}
