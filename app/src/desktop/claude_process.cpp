/*
 * Finds, prepares and ends the agent's process. prepare and end belong together: end recognises a
 * shim by the program name that prepare set.
 */
#include "desktop/claude_process.h"
#include "core/platform.h"
#include <QProcess>

namespace qm::claude_process {

QString program() { return platform::findClaude().value_or(QStringLiteral("claude")); }

void prepare(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.setProcessEnvironment(platform::cliEnvironment());
#ifdef Q_OS_WIN
    if (platform::needsShell(program)) {
        process.setProgram(QStringLiteral("cmd.exe"));
        // Native arguments reach cmd.exe verbatim; setArguments would add QProcess's own quoting
        // to text already escaped.
        process.setNativeArguments(platform::windows::cmdArguments(program, arguments));
        return;
    }
#endif
    process.setProgram(program);
    process.setArguments(arguments);
}

void end(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
#ifdef Q_OS_WIN
    if (process.program() == QLatin1String("cmd.exe")) {
        // /T includes the child processes and /F forces them. The process id is read before kill.
        const QStringList args{QStringLiteral("/PID"), QString::number(process.processId()), QStringLiteral("/T"), QStringLiteral("/F")};
        QProcess::startDetached(QStringLiteral("taskkill"), args);
    }
    process.kill();
#else
    process.terminate();
#endif
}

} // namespace qm::claude_process
