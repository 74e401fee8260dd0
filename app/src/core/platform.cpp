/*
 * Finds programs on disk, reads the process environment and quotes command lines for cmd.exe. The
 * lookups in the `windows` and `posix` namespaces take the environment and file access as
 * arguments, so they hold no platform calls; the outer functions pick one by platform and supply
 * the real ones. A search goes through PATH and some per-user folders first and returns the first
 * hit. Only when that fails does findClaude collect versioned installs and take the newest.
 */
#include "core/platform.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <exception>
#include <limits>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
extern char **environ;
#endif

namespace qm::platform {

namespace {

using Version = std::array<quint64, 3>;

// A file that exists, with the version read from its folder's name, not from the file itself.
struct Candidate {
    Version version;
    QString path;
};

// An overflowing number is raised to the largest value, so such a folder ranks as newest instead
// of as 0.
quint64 number(const QString &digits)
{
    bool ok = false;
    const quint64 n = digits.toULongLong(&ok);
    return ok ? n : std::numeric_limits<quint64>::max(); // only digits: a failure is an overflow
}

// The first "major.minor.patch" anywhere in a folder name; 0.0.0 without one.
Version versionOf(const QString &name)
{
    // "x-2.10.0-y" gives {2, 10, 0}. Arrays of numbers compare part by part, so 2.10.0 ranks above
    // 2.9.0, which a text comparison would reverse.
    static const QRegularExpression re(QStringLiteral("([0-9]+)\\.([0-9]+)\\.([0-9]+)"));
    const auto m = re.match(name);
    if (!m.hasMatch())
        return {0, 0, 0};
    return {number(m.captured(1)), number(m.captured(2)), number(m.captured(3))};
}

QString lastComponent(const QString &path, QChar separator)
{
    const qsizetype at = path.lastIndexOf(separator);
    return at < 0 ? path : path.mid(at + 1);
}

// Lists one folder's sub-folders and keeps those whose name passes and whose candidate
// file exists. Any failure ends this folder quietly; what was found before stays.
void scan(const QString &folder, QChar separator, const std::function<bool(const QString &)> &passes, const QString &fileBelow,
          const FileSystem &fs, QList<Candidate> &out)
{
    try {
        // subFolders must give full paths that use `separator`: the name is cut off behind the
        // last one, and the file path is built on top of the whole entry.
        for (const QString &sub : fs.subFolders(folder)) {
            const QString name = lastComponent(sub, separator);
            if (!passes(name))
                continue;
            const QString file = sub + separator + fileBelow;
            if (fs.isFile(file))
                out.append({versionOf(name), file});
        }
    } catch (...) {
    }
}

std::optional<QString> newest(QList<Candidate> candidates)
{
    if (candidates.isEmpty())
        return std::nullopt;
    // Newest first. Being stable, the sort leaves equal versions in the order they were scanned,
    // so the earlier folder wins a tie.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) { return a.version > b.version; });
    return candidates.first().path;
}

const QStringList &editorFolders()
{
    // The order matters for ties between equal versions; see newest().
    static const QStringList folders{QStringLiteral(".vscode"), QStringLiteral(".vscode-insiders"), QStringLiteral(".cursor"),
                                     QStringLiteral(".windsurf")};
    return folders;
}

bool isExtensionFolder(const QString &name) { return name.startsWith(QLatin1String("anthropic.claude-code-")); }

void scanEditors(const QString &home, QChar sep, const QString &binary, const FileSystem &fs, QList<Candidate> &out)
{
    // With "/" as separator, the full path becomes home/.vscode/extensions/<extension
    // folder>/resources/native-binary/<binary>.
    const QString below = QStringLiteral("resources") + sep + QStringLiteral("native-binary") + sep + binary;
    for (const QString &editor : editorFolders())
        scan(home + sep + editor + sep + QStringLiteral("extensions"), sep, isExtensionFolder, below, fs, out);
}

FileSystem realFileSystem()
{
    FileSystem fs;
    fs.isFile = [](const QString &path) {
        const QFileInfo info(path);
#ifdef Q_OS_WIN
        return info.isFile();
#else
        // Requires the execute permission as well, so a search passes over a plain file of the
        // same name and goes on to the next folder.
        return info.isFile() && info.isExecutable();
#endif
    };
    fs.subFolders = [](const QString &folder) {
        QStringList out;
        const QDir dir(folder);
        // Hidden folders are listed too. A folder that does not exist gives an empty list, so
        // callers need not test for it.
        for (const QFileInfo &entry : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
            out.append(QDir::toNativeSeparators(entry.absoluteFilePath()));
        return out;
    };
    return fs;
}

QString readTextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 1 MiB (1 << 20 bytes); anything behind that is ignored. A file that cannot be
    // opened gives the same empty text as an empty one.
    return QString::fromUtf8(file.read(1 << 20));
}

} // namespace

// The first match wins. A variable that is set but empty gives an empty string, which callers can
// tell from nullopt for one that is not set.
std::optional<QString> envValue(const EnvList &env, const QString &name, Qt::CaseSensitivity cs)
{
    for (const auto &[key, value] : env) {
        if (key.compare(name, cs) == 0)
            return value;
    }
    return std::nullopt;
}

EnvList processEnvironment()
{
    EnvList out;
    // The search for "=" starts at index 1, so the entry "=C:=C:\" splits into "=C:" and "C:\". An
    // entry without a further "=" is left out.
    const auto add = [&out](const QString &entry) {
        // On Windows hidden entries such as "=C:=C:\\" start with "=".
        const qsizetype eq = entry.indexOf(QLatin1Char('='), 1);
        if (eq > 0)
            out.append({entry.left(eq), entry.mid(eq + 1)});
    };
#ifdef Q_OS_WIN
    if (wchar_t *block = GetEnvironmentStringsW()) {
        // The block is a row of NUL-terminated strings closed by an empty one; the step of length
        // + 1 passes each terminator. The strings are copied before the block is freed.
        for (const wchar_t *p = block; *p; p += wcslen(p) + 1)
            add(QString::fromWCharArray(p));
        FreeEnvironmentStringsW(block);
    }
#else
    // The list ends with a null pointer, and `environ` itself may be null.
    for (char **p = environ; p && *p; ++p)
        add(QString::fromLocal8Bit(*p));
#endif
    return out;
}

QProcessEnvironment cliEnvironment() { return QProcessEnvironment::systemEnvironment(); }

bool needsShell(const QString &path)
{
#ifdef Q_OS_WIN
    return windows::needsShell(path);
#else
    Q_UNUSED(path);
    return false;
#endif
}

std::optional<QString> findExecutable(const QString &name)
{
#ifdef Q_OS_WIN
    return windows::findExecutable(name, processEnvironment(), realFileSystem());
#else
    return posix::findExecutable(name, processEnvironment(), realFileSystem(), readTextFile);
#endif
}

std::optional<QString> findClaude()
{
#ifdef Q_OS_WIN
    return windows::findClaude(processEnvironment(), realFileSystem());
#else
    return posix::findClaude(processEnvironment(), realFileSystem(), readTextFile);
#endif
}

namespace windows {

namespace {
// Windows keeps variable names in any letter case.
QString valueOr(const EnvList &env, const QString &name, const QString &fallback)
{
    return envValue(env, name, Qt::CaseInsensitive).value_or(fallback);
}
} // namespace

QStringList searchFolders(const EnvList &env)
{
    QStringList paths;
    // Gathers each spelling of the name, such as "Path" and "PATH", in the order of the
    // environment, where envValue would stop at the first.
    for (const auto &[key, value] : env) {
        if (key.toUpper() == QLatin1String("PATH"))
            paths.append(value);
    }
    // Empty parts survive this split; findExecutable trims and skips them.
    QStringList folders = paths.join(QLatin1Char(';')).split(QLatin1Char(';'));
    folders.append(valueOr(env, QStringLiteral("USERPROFILE"), {}) + QStringLiteral("\\.local\\bin"));
    folders.append(valueOr(env, QStringLiteral("APPDATA"), {}) + QStringLiteral("\\npm"));
    return folders;
}

QStringList extensions(const EnvList &env)
{
    // The default applies only when PATHEXT is not set. If it is set but empty, the list is empty
    // and findExecutable finds nothing.
    const QString pathext = valueOr(env, QStringLiteral("PATHEXT"), QStringLiteral(".COM;.EXE;.BAT;.CMD"));
    return pathext.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

std::optional<QString> findExecutable(const QString &name, const EnvList &env, const FileSystem &fs)
{
    const QStringList exts = extensions(env);
    for (const QString &folder : searchFolders(env)) {
        const QString dir = folder.trimmed();
        if (dir.isEmpty())
            continue;
        // The extensions are tried inside each folder, so an earlier folder with only a .cmd wins
        // over a later one with an .exe. `name` is expected without its extension, as one is added
        // in each try.
        for (const QString &ext : exts) {
            const QString candidate = dir + QLatin1Char('\\') + name + ext;
            if (fs.isFile(candidate))
                return candidate;
        }
    }
    return std::nullopt;
}

std::optional<QString> findClaude(const EnvList &env, const FileSystem &fs)
{
    // A hit here ends the search whatever its version; versions are compared only among the
    // installs found below.
    if (auto onPath = findExecutable(QStringLiteral("claude"), env, fs))
        return onPath;
    const auto profile = envValue(env, QStringLiteral("USERPROFILE"), Qt::CaseInsensitive);
    // HOME is a stand-by for a USERPROFILE that is not set, not for one that is empty.
    const QString home = profile ? *profile : valueOr(env, QStringLiteral("HOME"), {});
    const QChar sep = QLatin1Char('\\');
    QList<Candidate> found;
    scanEditors(home, sep, QStringLiteral("claude.exe"), fs, found);

    const QString appData = valueOr(env, QStringLiteral("APPDATA"), home + QStringLiteral("\\AppData\\Roaming"));
    // Anchored at the start only: "1.2.3-beta" passes, "v1.2.3" does not.
    static const QRegularExpression versioned(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+"));
    scan(
        appData + QStringLiteral("\\Claude\\claude-code"), sep, [](const QString &name) { return versioned.match(name).hasMatch(); },
        QStringLiteral("claude.exe"), fs, found);
    // Both sources share one list, so the newest wins wherever it was found; on a tie an editor's
    // copy goes first, as it was scanned first.
    return newest(found);
}

// Windows starts an .exe directly, whereas batch files need cmd.exe as their interpreter.
// Everything without the .exe ending takes that way.
bool needsShell(const QString &path) { return !path.toLower().endsWith(QLatin1String(".exe")); }

namespace {
QString escapeMeta(QString text)
{
    // Puts a caret before each character in the class, the blank and the quote included. The
    // replacement is one pass over the text, so carets it inserts are not escaped again.
    static const QRegularExpression meta(QStringLiteral("([()\\][%!^\"`<>&|;, *?])"));
    return text.replace(meta, QStringLiteral("^\\1"));
}
} // namespace

QString quoteForCmd(const QString &argument, bool forBatchFile)
{
    // The program's own parser: backslashes before a quote are doubled and the quote
    // escaped; trailing backslashes are doubled because the closing quote follows them.
    QString quoted = argument;
    static const QRegularExpression beforeQuote(QStringLiteral("(\\\\*)\""));
    static const QRegularExpression trailing(QStringLiteral("(\\\\*)$"));
    // An argument a"b becomes a\"b here, "a\"b" once wrapped, and ^"a\^"b^" after escapeMeta.
    // Wrapping has to come after both replacements, or the outer quotes would be escaped as if
    // they belonged to the argument.
    quoted.replace(beforeQuote, QStringLiteral("\\1\\1\\\""));
    quoted.replace(trailing, QStringLiteral("\\1\\1"));
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // cmd.exe: with every quote escaped too, cmd never enters a quoted region, so each
    // caret applies and "%VAR%" stays text. cmd ends a command at a line break, so an
    // argument holding one cannot pass through it whole.
    quoted = escapeMeta(quoted);
    // cmd removes one layer of carets each time it parses the text, and a batch file that passes
    // its arguments on has them parsed again. The second layer turns ^" into ^^^", which is ^"
    // again after the first parse.
    if (forBatchFile)
        quoted = escapeMeta(quoted);
    return quoted;
}

QString cmdArguments(const QString &program, const QStringList &arguments)
{
    // The program is escaped but not quoted: a blank in its path is written as "^ ", which keeps
    // the path in one piece.
    QStringList parts{escapeMeta(QDir::toNativeSeparators(program))};
    // Only .cmd files directly inside a node_modules\.bin folder get the second layer of carets;
    // either slash and any letter case match.
    const bool shim =
        QRegularExpression(QStringLiteral("node_modules[\\\\/]\\.bin[\\\\/][^\\\\/]+\\.cmd$"), QRegularExpression::CaseInsensitiveOption)
            .match(program)
            .hasMatch();
    for (const QString &a : arguments)
        parts.append(quoteForCmd(a, shim));
    // With /s, cmd strips just the first and the last quote and takes the rest as it stands, so
    // the outer pair added here protects the quoting inside. /d skips AutoRun commands. The result
    // is a finished command line and must not be quoted again.
    return QStringLiteral("/d /s /c \"") + parts.join(QLatin1Char(' ')) + QLatin1Char('"');
}

} // namespace windows

namespace posix {

namespace {
// npm's per-user bin folder: its configured prefix (environment, then ~/.npmrc) + "/bin".
std::optional<QString> npmUserBin(const EnvList &env, const QString &home, const std::function<QString(const QString &)> &readFile)
{
    auto prefix = envValue(env, QStringLiteral("npm_config_prefix"), Qt::CaseInsensitive);
    // The file is read only when the variable is not set. One that is set but empty blocks the
    // file as well and ends in nullopt below.
    if (!prefix && !home.isEmpty()) {
        static const QRegularExpression line(QStringLiteral("^\\s*prefix\\s*=\\s*(.*?)\\s*$"), QRegularExpression::MultilineOption);
        const auto m = line.match(readFile(home + QStringLiteral("/.npmrc")));
        if (m.hasMatch())
            prefix = m.captured(1);
    }
    if (!prefix || prefix->isEmpty())
        return std::nullopt;
    QString p = *prefix;
    if (p.startsWith(QLatin1String("~/")))
        p = home + p.mid(1);
    return p + QStringLiteral("/bin");
}
} // namespace

QStringList searchFolders(const EnvList &env, const std::function<QString(const QString &)> &readFile)
{
    // An empty PATH entry would mean the working folder; it is not searched.
    QStringList folders = envValue(env, QStringLiteral("PATH")).value_or(QString()).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QString home = envValue(env, QStringLiteral("HOME")).value_or(QString());
    // Appended behind PATH, so these per-user folders count only when PATH has no match. Without a
    // HOME the entry would point below the root folder, so it is left out.
    if (!home.isEmpty())
        folders.append(home + QStringLiteral("/.local/bin"));
    if (const auto npm = npmUserBin(env, home, readFile))
        folders.append(*npm);
    return folders;
}

std::optional<QString> findExecutable(const QString &name, const EnvList &env, const FileSystem &fs,
                                      const std::function<QString(const QString &)> &readFile)
{
    for (const QString &folder : searchFolders(env, readFile)) {
        // Avoids a doubled slash for entries such as "/opt/bin/", and makes the root entry "/"
        // give "/name".
        const QString candidate = (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + name;
        if (fs.isFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> findClaude(const EnvList &env, const FileSystem &fs, const std::function<QString(const QString &)> &readFile)
{
    if (auto onPath = findExecutable(QStringLiteral("claude"), env, fs, readFile))
        return onPath;
    const QString home = envValue(env, QStringLiteral("HOME")).value_or(QString());
    // Without a home the editor folders would be looked for directly below "/", so the search
    // stops here.
    if (home.isEmpty())
        return std::nullopt;
    QList<Candidate> found;
    scanEditors(home, QLatin1Char('/'), QStringLiteral("claude"), fs, found);
    return newest(found);
}

} // namespace posix

} // namespace qm::platform
