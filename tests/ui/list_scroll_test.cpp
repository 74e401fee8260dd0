// A page of 1,000 list rows must scroll without stutter: each frame well inside 16 ms.
#include "test_main.h"
#include "kit_test_support.h"
#include "ui/layout/app_list_item.h"
#include "ui/layout/app_screen.h"
#include "ui/primitives/app_badge.h"
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <algorithm>
#include <ctime>

using namespace qm;
using namespace qm::ui;

namespace {
// The work this thread did, not the wall clock: other processes on the machine do not count.
qint64 cpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // The seconds are widened before the multiplication so that it runs in 64 bits: 3 s and 5 ns
    // give 3000000005.
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
} // namespace

// Builds a page of 1,000 rows, then scrolls it in 120 steps and times each one on the thread's CPU
// clock. Build and scrolling have separate limits, so a slow first layout cannot hide in the frame
// figures.
class ListScrollTest : public QObject {
    Q_OBJECT
private slots:
    void thousandRowsScroll()
    {
        kittest::ThemedRoot root(AppThemeMode::light, {1100, 800});
        const qint64 buildStart = cpuNs();
        auto *group = new ListGroup(Text("Keywords"), {});
        const Hue hues[] = {Hue::cyan, Hue::violet, Hue::magenta, Hue::lime, Hue::blue};
        for (int i = 0; i < 1000; ++i) {
            AppListItem::Options o{.title = QStringLiteral("keyword number %1 with a longer tail").arg(i),
                                   .subtitle = Text(QStringLiteral("Position %1 · volume %2").arg(i % 90 + 1).arg(i * 37 % 9000)),
                                   .icon = Icon("trending_up"),
                                   .hue = hues[i % 5],
                                   .trailing = i % 3 == 0 ? new AppBadge(QStringLiteral("+%1").arg(i % 7), Tone::success) : nullptr,
                                   .onTap = [] {}};
            group->addRow(new AppListItem(o));
        }
        auto *screen = new AppScreen({.title = Text("Keywords")}, {group}, root.widget.get());
        screen->setGeometry(root.widget->rect());
        root.widget->show();
        // Handles the events queued by show(), so the first layout and paint count as build time
        // and not as part of the first frame.
        QCoreApplication::processEvents();
        const qint64 built = (cpuNs() - buildStart) / 1000000;

        QScrollBar *bar = screen->scrollArea()->verticalScrollBar();
        // The loop travels 120 × 160 = 19200 px, so with this range each step really moves the
        // page and none stops at the end.
        QVERIFY(bar->maximum() > 50000);
        QList<qint64> frames;
        for (int step = 0; step < 120; ++step) {
            const qint64 start = cpuNs();
            bar->setValue(bar->value() + 160);
            // repaint() paints before it returns; update() would only queue the work and leave it
            // outside the timing.
            screen->repaint();
            frames.append(cpuNs() - start);
        }
        std::sort(frames.begin(), frames.end());
        const double median = frames[frames.size() / 2] / 1e6;
        // Of 120 sorted frames this is index 114, so the five slowest may exceed the limit.
        const double p95 = frames[frames.size() * 95 / 100] / 1e6;
        qInfo() << "build ms" << built << "frame median ms" << median << "p95 ms" << p95;
        QVERIFY2(p95 < 16, qPrintable(QString::number(p95)));
        // Building and laying out the page once stays short too (no full-size blurs).
        QVERIFY2(built < 4000, qPrintable(QString::number(built)));
    }
};

QM_TEST_MAIN(ListScrollTest)
#include "list_scroll_test.moc"
