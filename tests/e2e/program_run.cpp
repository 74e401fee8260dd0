/*
 * Runs the program as a child process and gathers its standard output and error into one growing
 * log. Output is appended both when the process signals it and on each pass of a wait. The waits
 * search or outlast that process, and destruction ends it.
 */
#include "program_run.h"
#include "task_wait.h"
#include <QDir>

QString ProgramRun::programPath() { return QDir(qEnvironmentVariable("QM_BIN_DIR")).filePath(QStringLiteral("quillmor")); }

ProgramRun::ProgramRun(QStringList arguments, QProcessEnvironment environment)
{
    // Set last, so it replaces a platform the caller's environment names; the tests find windows
    // through X11.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&m_process, &QProcess::readyRead, [this] { collect(); });
    m_process.start(programPath(), arguments);
    m_process.waitForStarted(5000);
}

ProgramRun::~ProgramRun()
{
    if (isRunning()) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
}

void ProgramRun::collect() { m_log += QString::fromUtf8(m_process.readAll()); }

bool ProgramRun::waitForLog(const QString &text, int timeoutMs)
{
    const bool settled = qmtest::spinUntil(
        [&] {
            collect();
            // The whole log counts, so text logged before the call matches at once; an exit ends
            // the wait early.
            return m_log.contains(text) || !isRunning();
        },
        timeoutMs);
    // Picks up output written between the last read and the exit.
    collect();
    return settled && m_log.contains(text);
}

bool ProgramRun::waitForExit(int timeoutMs)
{
    const bool exited = qmtest::spinUntil([&] { return !isRunning(); }, timeoutMs);
    collect();
    return exited;
}

QProcessEnvironment ProgramRun::onTheBus(const QString &origin)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLMOR_SERVICE_URL"), origin);
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    return env;
}
