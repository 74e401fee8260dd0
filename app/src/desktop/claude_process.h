#pragma once
#include <QString>
#include <QStringList>

class QProcess;

// How the Claude Code agent is started, the same for its headless runs and its
// registration commands.
namespace qm::claude_process {

// The found agent, else the bare name "claude".
QString program();

// Sets the program, its arguments and the environment. Linux starts the agent directly
// with the argument list; on Windows a command shim goes through cmd.exe with every
// argument escaped for it.
void prepare(QProcess &process, const QString &program, const QStringList &arguments);

// Ends the process the platform's way. On Windows a shim's whole process tree goes, since
// ending cmd.exe alone leaves the agent running.
void end(QProcess &process);

} // namespace qm::claude_process
