#include "desktop/project_fix.h"
#include "core/platform.h"
#include "core/prefs.h"
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <coroutine>
#include <cstring>

namespace qm {

namespace {

// Argument lists are built by a plain function: g++ 12 fails on braced lists of
// QStrings inside co_await expressions.
template <class... A>
QStringList argv(const A &...a)
{
    return QStringList{QString(a)...};
}

QString gitProgram() { return platform::findExecutable(QStringLiteral("git")).value_or(QStringLiteral("git")); }

int countStarting(const QStringList &lines, QChar mark)
{
    int n = 0;
    for (const QString &line : lines)
        n += line.startsWith(mark) ? 1 : 0;
    return n;
}

} // namespace

namespace project_fix {

// Resumes once the process may have stopped: it finished, or an error (failing to start, a
// crash) was reported. Not a wait on stateChanged: a queued slot gets that signal's private
// tag as a reference to null. Resumed from the event loop, never inside the process's own
// signal; a frame destroyed meanwhile takes the process and with it the resume.
// (Outside the anonymous namespace: it lives in a coroutine frame of a class's member.)
class ProcessStops {
public:
    explicit ProcessStops(QProcess &process) : m_process(process) {}

    bool await_ready() const noexcept { return m_process.state() == QProcess::NotRunning; }
    void await_suspend(std::coroutine_handle<> awaiting)
    {
        const auto resume = [this, awaiting] {
            QObject::disconnect(m_finished);
            QObject::disconnect(m_failed);
            QMetaObject::invokeMethod(
                &m_process, [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
        };
        m_finished = QObject::connect(&m_process, &QProcess::finished, &m_process, resume);
        m_failed = QObject::connect(&m_process, &QProcess::errorOccurred, &m_process, resume);
    }
    void await_resume() const noexcept {}

private:
    QProcess &m_process;
    QMetaObject::Connection m_finished, m_failed;
};

} // namespace project_fix

int FileDiff::added() const { return countStarting(lines, QLatin1Char('+')) + moreAdded; }
int FileDiff::removed() const { return countStarting(lines, QLatin1Char('-')) + moreRemoved; }

QString ProjectFix::_key(const QString &siteId) { return QStringLiteral("qm.desktop.siteDir.") + siteId; }

std::optional<QString> ProjectFix::dirFor(const QString &siteId)
{
    auto value = Prefs::get(_key(siteId));
    if (!value || value->isEmpty())
        return std::nullopt;
    return value;
}

QCoro::Task<> ProjectFix::setDir(QString siteId, std::optional<QString> folder) { co_await Prefs::set(_key(siteId), std::move(folder)); }

QString ProjectFix::_out(const GitResult &result) { return QString::fromLocal8Bit(result.out).trimmed(); }

QCoro::Task<ProjectFix::GitResult> ProjectFix::_git(QString folder, QStringList arguments)
{
    const QString program = gitProgram();
    QProcess proc;
    proc.setWorkingDirectory(folder);
    proc.setProcessEnvironment(platform::cliEnvironment());
#ifdef Q_OS_WIN
    if (platform::needsShell(program)) {
        // A command shim only runs through cmd.exe; every argument is escaped for it.
        proc.setProgram(QStringLiteral("cmd.exe"));
        proc.setNativeArguments(platform::windows::cmdArguments(program, arguments));
    } else {
        proc.setProgram(program);
        proc.setArguments(arguments);
    }
#else
    proc.setProgram(program);
    proc.setArguments(arguments);
#endif
    proc.start();
    while (proc.state() != QProcess::NotRunning)
        co_await project_fix::ProcessStops(proc);

    if (proc.error() == QProcess::FailedToStart)
        throw GitRunError(proc.errorString());
    if (proc.exitStatus() == QProcess::CrashExit)
        throw GitRunError(QStringLiteral("git crashed: ") + proc.errorString());
    GitResult result;
    result.exitCode = proc.exitCode();
    result.out = proc.readAllStandardOutput();
    result.err = QString::fromLocal8Bit(proc.readAllStandardError());
    co_return result;
}

QCoro::Task<GitState> ProjectFix::inspect(QString folder)
{
    if (!platform::findExecutable(QStringLiteral("git")))
        co_return GitState::failed(QStringLiteral("noGit"));
    if (!QFileInfo(folder).isDir())
        co_return GitState::failed(QStringLiteral("missing"));
    try {
        const GitResult inside = co_await _git(folder, argv("rev-parse", "--is-inside-work-tree"));
        if (inside.exitCode != 0 || _out(inside) != QLatin1String("true"))
            co_return GitState::failed(QStringLiteral("notRepo"));
        GitState state;
        state.branch = _out(co_await _git(folder, argv("rev-parse", "--abbrev-ref", "HEAD")));
        state.dirty = !_out(co_await _git(folder, argv("status", "--porcelain"))).isEmpty();
        state.hasRemote = !_out(co_await _git(folder, argv("remote"))).isEmpty();
        co_return state;
    } catch (const std::exception &e) {
        co_return GitState::failed(QStringLiteral("git"), QString::fromUtf8(e.what()));
    }
}

QCoro::Task<QList<FileDiff>> ProjectFix::diff(QString folder, qsizetype keepLines)
{
    // Intent-to-add makes untracked files show up as new files without staging them.
    co_await _git(folder, argv("add", "-A", "--intent-to-add"));
    const GitResult out = co_await _git(folder, argv("-c", "core.quotepath=off", "diff", "--no-color", "--no-ext-diff"));
    co_return project_fix::parseDiff(out.out, keepLines);
}

QCoro::Task<std::optional<QString>> ProjectFix::commitAndPush(QString folder, QString message, bool push)
{
    co_await _git(folder, argv("add", "-A"));
    const GitResult commit = co_await _git(folder, argv("commit", "-m", message));
    if (commit.exitCode != 0)
        co_return QStringLiteral("commit: ") + (commit.err + QString::fromLocal8Bit(commit.out)).trimmed();
    if (!push)
        co_return std::nullopt;
    const GitResult first = co_await _git(folder, argv("push"));
    if (first.exitCode == 0)
        co_return std::nullopt;
    // Usually a new branch without an upstream: push it to origin and track it.
    const QString branch = _out(co_await _git(folder, argv("rev-parse", "--abbrev-ref", "HEAD")));
    const GitResult second = co_await _git(folder, argv("push", "-u", "origin", branch));
    if (second.exitCode != 0)
        co_return QStringLiteral("push: ") + second.err.trimmed();
    co_return std::nullopt;
}

QCoro::Task<> ProjectFix::discard(QString folder)
{
    co_await _git(folder, argv("reset", "-q"));
    co_await _git(folder, argv("checkout", "--", "."));
    co_await _git(folder, argv("clean", "-fdq"));
}

namespace project_fix {

namespace {

// The line (not empty) begins with three of `c`: by its bytes, not a call per line.
bool tripled(QByteArrayView line, char c) { return line.size() >= 3 && line[1] == c && line[2] == c; }

bool isHeaderLine(QByteArrayView line)
{
    // Most lines begin with a space, "+" or "-": only a line that begins as a prefix does is
    // compared with it.
    switch (line.front()) {
    case ' ': return false;
    case '+': return tripled(line, '+');
    case '-': return tripled(line, '-');
    case 'i': return line.startsWith("index ");
    case 'n': return line.startsWith("new file");
    case 'd': return line.startsWith("deleted file");
    case 's': return line.startsWith("similarity");
    case 'r': return line.startsWith("rename ");
    case '\\': return line.startsWith("\\ No newline");
    default: return false;
    }
}

constexpr QByteArrayView kFileHeader("diff --git ");

// The lines of a file past those kept, from `at` up to the next file's header line or the
// end: counted by their first bytes and never decoded. Returns where counting stopped.
const char *countLines(const char *at, const char *const stop, FileDiff &file)
{
    int lines = 0, added = 0, removed = 0;
    while (at < stop) {
        // memchr: QByteArrayView::indexOf of one byte searches as for a longer needle.
        const auto *newline = static_cast<const char *>(std::memchr(at, '\n', size_t(stop - at)));
        const char *const end = newline ? newline : stop;
        const QByteArrayView line(at, end - at);
        if (!line.isEmpty()) {
            const char first = line.front();
            if (first == 'd' && line.startsWith(kFileHeader))
                break;
            if (first == ' ' || !isHeaderLine(line)) {
                ++lines;
                added += first == '+';
                removed += first == '-';
            }
        }
        at = end + 1;
    }
    file.moreLines += lines;
    file.moreAdded += added;
    file.moreRemoved += removed;
    return std::min(at, stop);
}

} // namespace

QList<FileDiff> parseDiff(QByteArrayView text, qsizetype keepLines)
{
    static const QRegularExpression header(QStringLiteral("^diff --git a/(.+?) b/(.+)$"));
    QList<FileDiff> files;
    std::optional<FileDiff> current;
    const auto close = [&] {
        if (current)
            files.append(*std::exchange(current, std::nullopt));
    };
    // Read in place as git wrote it: only the lines kept are decoded; past them the lines
    // are only counted.
    const char *const begin = text.data();
    const char *const stop = begin + text.size();
    for (const char *at = begin; at < stop;) {
        if (current && current->lines.size() >= keepLines) {
            at = countLines(at, stop, *current);
            if (at == stop)
                break;
        }
        const auto *newline = static_cast<const char *>(std::memchr(at, '\n', size_t(stop - at)));
        const char *const end = newline ? newline : stop;
        const QByteArrayView line(at, end - at);
        at = end + 1;
        if (line.isEmpty())
            continue;
        if (line.front() == 'd' && line.startsWith(kFileHeader)) {
            close();
            const QString decoded = QString::fromLocal8Bit(line);
            const auto m = header.match(decoded);
            current = FileDiff{m.hasMatch() ? m.captured(2) : decoded.mid(11), {}};
            continue;
        }
        if (!current || isHeaderLine(line))
            continue;
        current->lines.append(QString::fromLocal8Bit(line));
    }
    close();
    return files;
}

} // namespace project_fix

} // namespace qm
