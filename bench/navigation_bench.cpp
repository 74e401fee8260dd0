// Navigation as the organisation grows: pushing Reports and Settings from the overview in
// the whole root view (the desktop frame and its sidebar built anew for each page), with 3
// and 7 sites against 10,000 sites, until the first frame that shows the new page. Each
// size runs in a process of its own, so that nothing of one size's data carries over to
// another's; the three run side by side and take turns, one page opening at a time, so that
// a change of the machine's load falls on every size alike. The parent prints one line per
// page and base.
#include "app/app.h"
#include "app/router.h"
#include "app/router_view.h"
#include "bench_run.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

const char *const kNavWords[] = {"Anadolu", "Ege", "Boğaziçi", "Kuzey", "Güney", "Yıldız", "Deniz", "Lale", "Çınar", "Şafak"};

QJsonArray navSites(int n)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(QJsonObject{
            {"id", QStringLiteral("site_n%1").arg(i)},
            {"name",
             QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(kNavWords[(i * 7) % 10]), QString::fromUtf8(kNavWords[i % 10])).arg(i)},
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

// One size's process: sets up, says "READY", then opens the page named by each line of its
// input ("/reports" or "/settings") and answers with the time in microseconds.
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
    bench::waitUntil([&] { return qm::providers::appContainer->read(qm::providers::sitesProvider).hasValue(); }, 20000, "the sites");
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
    open(QStringLiteral("/reports")); // the first visit loads the pages' cells
    open(QStringLiteral("/settings"));
    std::printf("READY\n");
    std::fflush(stdout);
    // Blocked on its input between turns: an idle size spends nothing of the others' turns.
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        const QString target = QString::fromLatin1(line).trimmed();
        if (target.isEmpty())
            break;
        settleNav(); // what came in while it waited
        std::printf("TIME %lld\n", static_cast<long long>(open(target)));
        std::fflush(stdout);
    }
    return 0;
}

// A size's process, driven from here one line at a time.
class SizeRun {
public:
    explicit SizeRun(int n) : m_n(n)
    {
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), QString::number(n)});
    }
    ~SizeRun()
    {
        m_p.closeWriteChannel();
        if (!m_p.waitForFinished(10000))
            m_p.kill();
    }
    int sites() const { return m_n; }
    // The next line it prints that begins with `word`, without it; none when it ended first.
    std::optional<QByteArray> next(const QByteArray &word)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 120000) {
            while (m_p.canReadLine()) {
                const QByteArray line = m_p.readLine().trimmed();
                if (line.startsWith(word))
                    return line.mid(word.size()).trimmed();
            }
            if (!m_p.waitForReadyRead(1000) && m_p.state() == QProcess::NotRunning)
                break;
        }
        return std::nullopt;
    }
    // Opens `target` there; its time in ms, or a negative one when the process failed.
    double open(const char *target)
    {
        m_p.write(target);
        m_p.write("\n");
        m_p.waitForBytesWritten(1000);
        const std::optional<QByteArray> us = next("TIME");
        return us ? us->toDouble() / 1000 : -1;
    }

    std::vector<double> reports, settings;

private:
    int m_n;
    QProcess m_p;
};

double medianMs(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
    std::vector<std::unique_ptr<SizeRun>> runs;
    for (int n : {3, 7, 10000})
        runs.push_back(std::make_unique<SizeRun>(n));
    for (auto &r : runs)
        if (!r->next("READY")) {
            std::printf("navigation: failed (%d sites did not start)\n", r->sites());
            return 1;
        }
    // Nine turns each, the order of the sizes turned round every round.
    for (int round = 0; round < 9; ++round) {
        for (int k = 0; k < 3; ++k) {
            SizeRun &r = *runs[(round + k) % 3];
            r.reports.push_back(r.open("/reports"));
            r.settings.push_back(r.open("/settings"));
            if (r.reports.back() < 0 || r.settings.back() < 0) {
                std::printf("navigation: failed (%d sites)\n", r.sites());
                return 1;
            }
        }
    }
    const SizeRun &many = *runs[2];
    for (int i : {0, 1}) {
        const SizeRun &base = *runs[i];
        const double mr = medianMs(many.reports), br = medianMs(base.reports);
        const double ms = medianMs(many.settings), bs = medianMs(base.settings);
        std::printf("navigation: open Reports   10000 sites %7.1f ms, %d sites %7.1f ms, ratio %.2f (aim <= 1.2)\n", mr, base.sites(), br,
                    mr / br);
        std::printf("navigation: open Settings  10000 sites %7.1f ms, %d sites %7.1f ms, ratio %.2f (aim <= 1.2)\n", ms, base.sites(), bs,
                    ms / bs);
    }
    return 0;
}
