// Time from process start to the first frame: the program against a bare Qt window
// program, median of 10 runs each, in one invocation. Needs a display (run under xvfb-run).
#include "bench_wait.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
double timeToFirstFrame(const QString &program)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    p.start(program, {});
    QByteArray out;
    double ms = -1;
    while (clock.elapsed() < 20000) {
        if (!p.waitForReadyRead(100) && p.state() == QProcess::NotRunning)
            break;
        out += p.readAll();
        if (out.contains("[host] first frame")) {
            ms = clock.nsecsElapsed() / 1e6;
            break;
        }
    }
    p.kill();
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
    std::printf("start-up to first frame: quillmor %.1f ms, bare Qt window %.1f ms, ratio %.2f (aim <= 1.3)\n", o, b, o / b);
    return 0;
}
