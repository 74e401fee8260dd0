#pragma once
// Real git and files in a test's temporary folder.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qmtest {

// How many child processes this test program has (Linux): git and the like it started and
// has not yet reaped. A process's QProcess has signalled its end once it is not counted.
int childProcesses();

struct GitRun {
    int code;
    QString out; // trimmed
    QString err; // trimmed
};

// Runs `program` (git unless given, e.g. found before PATH was narrowed) in `dir`.
GitRun git(const QString &dir, const QStringList &args, const QString &program = QStringLiteral("git"));

// Runs git where it must succeed: a failure (or a non-zero exit) fails the running test.
void gitOk(const QString &dir, const QStringList &args);

// Writes the file, making its folder; a failure fails the running test.
void writeFile(const QString &path, const QByteArray &bytes);

} // namespace qmtest
