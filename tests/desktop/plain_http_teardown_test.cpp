// The download folder's network manager ends while the application is still whole: left
// to the application's last teardown step, its thread could deliver an event to an
// application half gone (a crash at exit, now and then, under load). The check needs the
// application's own end, so this test runs without QtTest's class around it.
#include "test_main.h"
#include "desktop/plain_http.h"
#include "standin/server.h"
#include "task_wait.h"
#include <QNetworkAccessManager>
#include <cstdio>

namespace {

enum class ManagerEnd { never, appWhole, appHalfGone };

int failWith(const char *what)
{
    std::fprintf(stderr, "FAIL!  : %s\n", what);
    return 1;
}

int managerEndsWhileTheAppIsWhole(int argc, char **argv)
{
    ManagerEnd end = ManagerEnd::never;
    {
        QCoreApplication app(argc, argv);
        qm::standin::Server service;
        if (service.listen(0) == 0)
            return failWith("the stand-in does not listen");
        try {
            qmtest::wait(qm::plain_http::getText(QUrl(service.origin() + QStringLiteral("/")), std::chrono::seconds(10)));
        } catch (const std::exception &e) {
            return failWith(e.what());
        }
        auto *manager = app.findChild<QNetworkAccessManager *>();
        if (!manager)
            return failWith("no network manager of the application's after a request");
        QObject::connect(manager, &QObject::destroyed,
                         [&end] { end = QCoreApplication::instance() ? ManagerEnd::appWhole : ManagerEnd::appHalfGone; });
    }
    if (end == ManagerEnd::never)
        return failWith("the network manager outlived the application");
    if (end == ManagerEnd::appHalfGone)
        return failWith("the network manager ended after the application had gone");
    std::fprintf(stderr, "PASS   : the network manager ended while the application was whole\n");
    return 0;
}

const bool qmRegisteredPlainHttpTeardown = qmtest::registerTest(__FILE__, managerEndsWhileTheAppIsWhole);

} // namespace
