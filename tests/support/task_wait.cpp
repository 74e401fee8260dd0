/*
 * Turns the Qt event loop from inside a test until a condition holds, a time has passed or queued
 * work has run. Only spinUntil stretches its limit by timeFactor; expectNothingFor keeps the plain
 * milliseconds, and settle has no limit.
 */
#include "task_wait.h"
#include <QAbstractAnimation>
#include <QApplication>
#include <QTimer>

namespace qmtest {

// Read once per process; an unset or non-numeric variable reads as 0 and is raised to 1.
int timeFactor()
{
    // The sanitized build runs several times slower (QuillmorTests.cmake sets it there).
    static const int factor = qMax(1, qEnvironmentVariableIntValue("QM_TEST_TIME_FACTOR"));
    return factor;
}

bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(qint64(timeoutMs) * timeFactor());
    // The condition is tested before the deadline, so it gets a last look after the final events.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void expectNothingFor(int ms)
{
    QDeadlineTimer deadline(ms);
    // As QTest::qWait: what was deleted later is deleted too.
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                        int(qMax<qint64>(1, deadline.remainingTime())));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void settle()
{
    for (int round = 0; round < 3; ++round) {
        bool reached = false;
        // The flag is captured by reference, which holds because the loop below does not leave
        // before the timer fires.
        QTimer::singleShot(0, qApp, [&reached] { reached = true; });
        while (!reached)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool animationsDone(const QObject *root)
{
    if (!root) {
        for (const QWidget *window : QApplication::topLevelWidgets())
            if (!animationsDone(window))
                return false;
        return true;
    }
    // The search is recursive, but an animation parented outside `root` is not seen.
    for (const QAbstractAnimation *a : root->findChildren<QAbstractAnimation *>())
        if (a->state() == QAbstractAnimation::Running && a->loopCount() != -1)
            return false;
    return true;
}

} // namespace qmtest
