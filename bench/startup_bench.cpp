// Time from process start to the first frame painted into the mapped window: the program
// against a bare Qt window program, both stopping at that same point, median of 10 runs
// each, interleaved, in one invocation. Each run has a session bus of its own
// (dbus-run-session), so no run pays for a D-Bus autolaunch. Needs a display (Xvfb).
#include "bench_wait.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
double timeToFirstFrame(const QString &program)
{
    static const QString busRunner = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // A process group of its own: the bus runner, its bus and the program end together.
    p.setChildProcessModifier([] { ::setsid(); });
    QElapsedTimer clock;
    clock.start();
    if (busRunner.isEmpty())
        p.start(program, {});
    else
        p.start(busRunner, {QStringLiteral("--"), program});
    QByteArray out;
    double ms = -1;
    while (clock.elapsed() < 20000) {
        if (!p.waitForReadyRead(100) && p.state() == QProcess::NotRunning)
            break;
        out += p.readAll();
        if (out.contains("[host] first frame on screen")) {
            ms = clock.nsecsElapsed() / 1e6;
            break;
        }
    }
    if (const qint64 pid = p.processId(); pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    p.waitForFinished(3000);
    if (ms < 0) {
        std::fprintf(stderr, "%s never reached its first frame within 20 s (is there a display?)\n", qPrintable(program));
        bench::fail("a run never reached its first frame");
    }
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString quillmor = bin.filePath(QStringLiteral("quillmor"));
    const QString bare = bin.filePath(QStringLiteral("bench_bare_window"));
    std::vector<double> ours, base;
    for (int i = 0; i < 10; ++i) {
        base.push_back(timeToFirstFrame(bare));
        ours.push_back(timeToFirstFrame(quillmor));
    }
    const double o = median(ours), b = median(base);
    std::printf("start-up: first frame on screen   quillmor %7.1f ms, bare Qt window %7.1f ms, ratio %.2f (aim <= 1.3)\n", o, b,
                o / b);
    return 0;
}
