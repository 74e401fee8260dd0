#pragma once
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

// Finding the local command-line programs (claude, git, npx) the way a shell would,
// without starting anything, and the environment every started program gets.
namespace qm::platform {

// An environment in its own order (QProcessEnvironment sorts the names).
using EnvList = QList<std::pair<QString, QString>>;

// The file-system questions the lookup asks, so the rules can run over any tree.
struct FileSystem {
    // Whether a file exists at the path. May throw; findExecutable lets that through.
    std::function<bool(const QString &path)> isFile;
    // The full paths of a folder's direct sub-folders. May throw (missing, unreadable).
    std::function<QStringList(const QString &folder)> subFolders;
};

// The running program's environment, in the order the process holds it.
EnvList processEnvironment();
// A new, modifiable copy of the process environment, for a started program.
QProcessEnvironment cliEnvironment();

// Where the named program lies (the rules of the running platform), or none.
std::optional<QString> findExecutable(const QString &name);
// Where the Claude Code agent lies, or none.
std::optional<QString> findClaude();
// Whether the found file must be started through the command shell: never on Linux,
// where every program starts directly with an argument list.
bool needsShell(const QString &path);

namespace windows {

// The search folders: every PATH-like variable (any letter case) in environment order,
// then %USERPROFILE%\.local\bin and %APPDATA%\npm.
QStringList searchFolders(const EnvList &env);
// PATHEXT's pieces in order, or .COM;.EXE;.BAT;.CMD when it is missing.
QStringList extensions(const EnvList &env);
std::optional<QString> findExecutable(const QString &name, const EnvList &env, const FileSystem &fs);
// The search path first; else the newest copy kept by an editor extension or the
// Claude desktop app.
std::optional<QString> findClaude(const EnvList &env, const FileSystem &fs);
// True unless the path ends with ".exe" (any case): batch and command files need cmd.exe.
bool needsShell(const QString &path);

// One argument for a command line that cmd.exe runs: quoted for the program's own
// argument parser, then every cmd metacharacter (the quotes and "%" included) escaped
// with "^", so cmd passes it through literally. An empty argument stays "" for the
// program. `forBatchFile` escapes twice, for a batch file that hands its arguments on
// (as npm's command shims do).
QString quoteForCmd(const QString &argument, bool forBatchFile = false);
// The arguments for cmd.exe running a command or batch file with arguments:
// "/d /s /c \"<program> <arguments…>\"", each part escaped by quoteForCmd.
QString cmdArguments(const QString &program, const QStringList &arguments);

} // namespace windows

namespace posix {

// PATH split at ":", then $HOME/.local/bin and npm's per-user bin folder.
QStringList searchFolders(const EnvList &env, const std::function<QString(const QString &)> &readFile);
// The first executable file named `name` in the search folders.
std::optional<QString> findExecutable(const QString &name, const EnvList &env, const FileSystem &fs,
                                      const std::function<QString(const QString &)> &readFile);
std::optional<QString> findClaude(const EnvList &env, const FileSystem &fs, const std::function<QString(const QString &)> &readFile);

} // namespace posix

// The value of the first variable named `name` (letter case ignored when asked).
std::optional<QString> envValue(const EnvList &env, const QString &name, Qt::CaseSensitivity cs = Qt::CaseSensitive);

} // namespace qm::platform
