/*
 * Runs programs in a given folder and writes files for tests, and counts this process's direct
 * children from /proc. gitOk and writeFile report trouble through qFail, which marks the test
 * failed but returns, so the caller's next lines still run.
 */
#include "git_run.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <unistd.h>

namespace qmtest {

int childProcesses()
{
    // /proc/PID/stat: "PID (NAME) STATE PPID ...", the name may hold spaces and parentheses.
    int count = 0;
    const QByteArray self = QByteArray::number(qint64(getpid()));
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // A process may end between the listing and the open; it is then skipped.
        if (!entry.front().isDigit() || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // Searching for the last parenthesis steps over the whole name: "12 (a) b) S 7 1" leaves
        // "S 7 1", so fields[1] is the parent id 7.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self)
            ++count;
    }
    return count;
}

GitRun git(const QString &dir, const QStringList &args, const QString &program)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    p.waitForFinished(20000);
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed(),
            QString::fromLocal8Bit(p.readAllStandardError()).trimmed()};
}

void gitOk(const QString &dir, const QStringList &args)
{
    const GitRun run = git(dir, args);
    if (run.code != 0)
        QTest::qFail(qPrintable(QStringLiteral("git %1: %2").arg(args.join(QLatin1Char(' ')), run.err)), __FILE__, __LINE__);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        QTest::qFail(qPrintable(QStringLiteral("could not write ") + path), __FILE__, __LINE__);
}

} // namespace qmtest
