#pragma once
// Runs the real program for a whole-program test and collects what it logs.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

class ProgramRun {
public:
    explicit ProgramRun(QStringList arguments = {}, QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
    ~ProgramRun();

    bool waitForLog(const QString &text, int timeoutMs);
    bool waitForExit(int timeoutMs);
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    int exitCode() const { return m_process.exitCode(); }
    QString log() const { return m_log; }
    qint64 pid() const { return m_process.processId(); }
    static QString programPath();
    // The program against the service at `origin`, in English, on the accessibility bus.
    static QProcessEnvironment onTheBus(const QString &origin);

private:
    void collect();
    QProcess m_process;
    QString m_log;
};
