#pragma once
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <limits>
#include <optional>
#include <stdexcept>

namespace qm {

// What an inspection of a linked working tree found.
struct GitState {
    QString branch;                // "" unless the inspection succeeded
    bool dirty = false;            // uncommitted changes or untracked files
    bool hasRemote = false;        // at least one remote
    std::optional<QString> error;  // "noGit", "missing", "notRepo" or "git"
    std::optional<QString> detail; // the failure's text, with "git" only

    static GitState failed(QString code, std::optional<QString> detail = std::nullopt)
    {
        GitState s;
        s.error = std::move(code);
        s.detail = std::move(detail);
        return s;
    }
};

// One file of a diff with the lines kept for display: its first lines, in order; the
// lines after those are counted, not kept.
struct FileDiff {
    QString path;
    QStringList lines;
    // The lines past those kept, and the added and removed ones among them.
    int moreLines = 0;
    int moreAdded = 0;
    int moreRemoved = 0;

    int added() const;
    int removed() const;
    // Every diff line of the file, kept or not.
    qsizetype lineCount() const { return lines.size() + moreLines; }
};

// Git could not be started (or died) at all; its exit code never raises this.
class GitRunError : public std::runtime_error {
public:
    explicit GitRunError(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// The local working tree linked to a site, and the git commands around a local fix.
class ProjectFix {
public:
    static constexpr qsizetype kAllLines = std::numeric_limits<qsizetype>::max();
    struct GitResult {
        int exitCode = 0;
        QByteArray out; // as git wrote it: a diff is decoded only as far as it is kept
        QString err;
    };

    // The linked folder, none when the preference is absent or empty.
    static std::optional<QString> dirFor(const QString &siteId);
    // Stores the folder; none removes the link.
    static QCoro::Task<> setDir(QString siteId, std::optional<QString> folder);
    // Never fails: every failure becomes an error state.
    static QCoro::Task<GitState> inspect(QString folder);
    // Uncommitted changes against the index, untracked files included as new files; of each
    // file the first `keepLines` lines are kept.
    static QCoro::Task<QList<FileDiff>> diff(QString folder, qsizetype keepLines = kAllLines);
    // None on success, else "commit: …" or "push: …" with git's own words.
    static QCoro::Task<std::optional<QString>> commitAndPush(QString folder, QString message, bool push);
    // Throws away every uncommitted change and untracked file.
    static QCoro::Task<> discard(QString folder);

private:
    static QString _key(const QString &siteId);
    // Runs git to completion in the folder. Throws GitRunError when git cannot run.
    static QCoro::Task<GitResult> _git(QString folder, QStringList arguments);
    static QString _out(const GitResult &result);
};

namespace project_fix {
// Splits `git diff` output, as git wrote it, into files; header lines are dropped, the rest
// kept in order, up to `keepLines` of a file (the rest counted, not decoded).
QList<FileDiff> parseDiff(QByteArrayView text, qsizetype keepLines = ProjectFix::kAllLines);
} // namespace project_fix

} // namespace qm
