// Navigation as the organisation grows: pushing Reports and Settings from the overview in
// the whole root view (the desktop frame and its sidebar built anew for each page), with 3
// and 7 sites against 10,000 sites, until the first frame that shows the new page. Each
// size runs in a process of its own; the parent prints one line per page and base.
#include "app/app.h"
#include "app/router.h"
#include "app/router_view.h"
#include "bench_run.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char *const kNavWords[] = {"Anadolu", "Ege", "Boğaziçi", "Kuzey", "Güney", "Yıldız", "Deniz", "Lale", "Çınar", "Şafak"};

QJsonArray navSites(int n)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(QJsonObject{{"id", QStringLiteral("site_n%1").arg(i)},
                               {"name", QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(kNavWords[(i * 7) % 10]),
                                                                      QString::fromUtf8(kNavWords[i % 10]))
                                            .arg(i)},
                               {"domain", QStringLiteral("site%1.example.com.tr").arg(i)},
                               {"healthScore", (i * 37) % 101}});
    return out;
}

void settleNav()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
}

qint64 medianOf(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Prints "RESULT reports_us settings_us".
int runNav(int n)
{
    bench::SignedInRun run;
    run.server.script(qm::standin::Script::answer("sites", 200, QJsonObject{{"ok", true}, {"data", navSites(n)}}).repeat(0));

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *app = new qm::QuillmorApp(&window);
    layout->addWidget(app);
    window.resize(1360, 860);
    window.show();
    qm::router::Router *router = app->router();
    bench::waitUntil([&] { return router && router->location() == QLatin1String("/"); }, 20000, "the overview");
    bench::waitUntil([&] { return qm::providers::appContainer->read(qm::providers::sitesProvider).hasValue(); }, 20000,
                     "the sites");
    settleNav();

    const auto open = [&](const QString &target) {
        QWidget *before = app->routerView()->currentPage();
        QElapsedTimer clock;
        clock.start();
        router->push(target);
        while (clock.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QWidget *now = app->routerView()->currentPage();
            if (now && now != before && now->isVisible())
                break;
        }
        window.repaint();
        const qint64 us = clock.nsecsElapsed() / 1000;
        settleNav();
        router->go(QStringLiteral("/"));
        settleNav();
        return us;
    };
    std::vector<qint64> reports, settings;
    open(QStringLiteral("/reports")); // the first visit loads the pages' cells
    open(QStringLiteral("/settings"));
    for (int r = 0; r < 9; ++r) {
        reports.push_back(open(QStringLiteral("/reports")));
        settings.push_back(open(QStringLiteral("/settings")));
    }
    std::printf("RESULT %lld %lld\n", static_cast<long long>(medianOf(reports)), static_cast<long long>(medianOf(settings)));
    return 0;
}

std::pair<double, double> spawnNav(int n)
{
    const QList<QByteArray> v = bench::resultOf({QStringLiteral("--run"), QString::number(n)});
    if (v.size() < 2)
        return {-1, -1};
    return {v[0].toDouble() / 1000, v[1].toDouble() / 1000};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--run"))
        return runNav(args[2].toInt());
    // 3 sites list three in the sidebar; 7 sites, as 10,000, list six and a "more" entry:
    // against 7 only what grows with the data counts.
    const auto few = spawnNav(3);
    const auto seven = spawnNav(7);
    const auto many = spawnNav(10000);
    if (few.first < 0 || seven.first < 0 || many.first < 0) {
        std::printf("navigation: failed\n");
        return 1;
    }
    for (const auto &[base, n] : {std::pair{few, 3}, std::pair{seven, 7}}) {
        std::printf("navigation: open Reports   10000 sites %7.1f ms, %d sites %7.1f ms, ratio %.2f (aim <= 1.2)\n", many.first, n,
                    base.first, many.first / base.first);
        std::printf("navigation: open Settings  10000 sites %7.1f ms, %d sites %7.1f ms, ratio %.2f (aim <= 1.2)\n", many.second,
                    n, base.second, many.second / base.second);
    }
    return 0;
}
