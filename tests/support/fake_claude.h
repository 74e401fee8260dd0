#pragma once
// A stand-in for the Claude Code command: a shell script on a private PATH that records
// each call (arguments, working folder, one environment variable, standard input, the MCP
// configuration it was given, its process id), runs the edits the test set in its working
// folder and answers with the output the test set.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>
#include <signal.h>

namespace qmtest {

// One line of the agent's JSON output stream.
inline QByteArray jsonLine(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

class FakeClaude {
public:
    // Puts the script (and optionally npx) alone on PATH; the script's own tools are
    // called by absolute path.
    void install(bool withNpx = true)
    {
        QVERIFY(m_root.isValid());
        QDir().mkpath(bin());
        QDir().mkpath(rec());
        qputenv("PATH", bin().toUtf8());
        qputenv("FAKE_CLAUDE_DIR", rec().toUtf8());
        writeScript(bin() + QStringLiteral("/claude"), script());
        setNpx(withNpx);
    }

    QString bin() const { return m_root.filePath(QStringLiteral("bin")); }
    QString rec() const { return m_root.filePath(QStringLiteral("rec")); }
    QString claudePath() const { return bin() + QStringLiteral("/claude"); }

    void setPresent(bool present)
    {
        if (present)
            writeScript(claudePath(), script());
        else
            QFile::remove(claudePath());
    }
    void setNpx(bool present)
    {
        const QString npx = bin() + QStringLiteral("/npx");
        if (present)
            writeScript(npx, QByteArrayLiteral("#!/bin/sh\nexit 0\n"));
        else
            QFile::remove(npx);
    }

    // Forgets every call and every scripted answer.
    void reset()
    {
        QDir(rec()).removeRecursively();
        QDir().mkpath(rec());
        for (const char *name : {"FAKE_CLAUDE_EXIT", "FAKE_CLAUDE_PAUSE", "FAKE_CLAUDE_HANG"})
            qunsetenv(name);
    }

    void setStdout(const QList<QByteArray> &lines) { put(QStringLiteral("stdout"), lines.join('\n') + '\n'); }
    void setStdoutRaw(const QByteArray &bytes) { put(QStringLiteral("stdout"), bytes); }
    void setStderr(const QByteArray &text) { put(QStringLiteral("stderr"), text); }
    // Shell commands run in the agent's working folder once it has read its input, as an
    // agent's edits would be (PATH holds only the fake's folder: use builtins or full paths).
    void setEdit(const QByteArray &commands) { put(QStringLiteral("edit"), commands); }
    void setExit(int code) { qputenv("FAKE_CLAUDE_EXIT", QByteArray::number(code)); }
    // Seconds to wait before exiting.
    void setPause(const QByteArray &seconds) { qputenv("FAKE_CLAUDE_PAUSE", seconds); }
    // After the output, waits until it is ended.
    void setHang(bool on)
    {
        if (on)
            qputenv("FAKE_CLAUDE_HANG", "1");
        else
            qunsetenv("FAKE_CLAUDE_HANG");
    }

    int calls() const { return QString::fromUtf8(read(QStringLiteral("count"))).trimmed().toInt(); }
    QStringList args(int call) const
    {
        QStringList lines = QString::fromUtf8(read(QStringLiteral("args.%1").arg(call))).split(QLatin1Char('\n'));
        const int n = lines.takeFirst().toInt();
        return lines.mid(0, n);
    }
    QString cwd(int call) const { return QString::fromUtf8(read(QStringLiteral("cwd.%1").arg(call))).trimmed(); }
    QString env(int call) const { return QString::fromUtf8(read(QStringLiteral("env.%1").arg(call))); }
    QString input(int call) const { return QString::fromUtf8(read(QStringLiteral("stdin.%1").arg(call))); }
    QByteArray mcpConfig(int call) const { return read(QStringLiteral("mcp.%1").arg(call)); }
    qint64 pid(int call) const { return read(QStringLiteral("pid.%1").arg(call)).trimmed().toLongLong(); }
    bool alive(int call) const
    {
        const qint64 p = pid(call);
        return p > 0 && ::kill(pid_t(p), 0) == 0;
    }

private:
    static QByteArray script()
    {
        return QByteArrayLiteral("#!/bin/sh\n"
                                 "d=\"$FAKE_CLAUDE_DIR\"\n"
                                 "i=$(/bin/cat \"$d/count\" 2>/dev/null || echo 0); i=$((i+1)); echo $i > \"$d/count\"\n"
                                 "echo $$ > \"$d/pid.$i\"\n"
                                 "{ echo $#; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$d/args.$i\"\n"
                                 "/bin/pwd > \"$d/cwd.$i\"\n"
                                 "printf '%s' \"$FAKE_MARK\" > \"$d/env.$i\"\n"
                                 "prev=\n"
                                 "for a in \"$@\"; do\n"
                                 "  if [ \"$prev\" = --mcp-config ]; then /bin/cp \"$a\" \"$d/mcp.$i\"; fi\n"
                                 "  prev=$a\n"
                                 "done\n"
                                 "/bin/cat > \"$d/stdin.$i\"\n"
                                 "[ -f \"$d/edit\" ] && . \"$d/edit\"\n"
                                 "[ -f \"$d/stderr\" ] && /bin/cat \"$d/stderr\" >&2\n"
                                 "[ -f \"$d/stdout\" ] && /bin/cat \"$d/stdout\"\n"
                                 "[ -n \"$FAKE_CLAUDE_HANG\" ] && exec /bin/sleep 60\n"
                                 "[ -n \"$FAKE_CLAUDE_PAUSE\" ] && /bin/sleep \"$FAKE_CLAUDE_PAUSE\"\n"
                                 "exit ${FAKE_CLAUDE_EXIT:-0}\n");
    }

    static void writeScript(const QString &path, const QByteArray &text)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void put(const QString &name, const QByteArray &bytes) const
    {
        QFile f(rec() + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QByteArray read(const QString &name) const
    {
        QFile f(rec() + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_root;
};

} // namespace qmtest
