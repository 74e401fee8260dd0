/*
 * Works out where the AI tools keep their files, from environment variables alone. current picks
 * the rules of the running platform and yields a Folders value, which filesOf turns into full
 * paths. An unusable folder is an empty string, and join passes that on, so a missing home ends as
 * empty file paths rather than as paths at the root.
 */
#include "desktop/ai_paths.h"
#include <QRegularExpression>

namespace qm::ai_paths {

QString Folders::join(const QString &base, const QStringList &parts) const
{
    if (base.isEmpty())
        return {};
    QString out = base;
    // Trailing separators are dropped so that none is doubled: "/home/u//" with ".config" gives
    // "/home/u/.config". The size check stops before the text becomes empty.
    while (out.size() > 1 && (out.endsWith(separator)))
        out.chop(1);
    for (const QString &p : parts)
        out += separator + p;
    return out;
}

bool isAbsolute(const QString &path, bool windows)
{
    if (!windows)
        return path.startsWith(QLatin1Char('/'));
    // "C:\x" and "C:/x" match but "C:x" does not, since that is relative to the drive's current
    // folder. Network paths pass through the second test.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    return drive.match(path).hasMatch() || path.startsWith(QLatin1String("\\\\"));
}

Folders windowsFolders(const platform::EnvList &env)
{
    Folders f;
    f.separator = QLatin1Char('\\');
    const auto profile = platform::envValue(env, QStringLiteral("USERPROFILE"), Qt::CaseInsensitive);
    // HOME is asked only when USERPROFILE is unset; a USERPROFILE that is set but relative leaves
    // home empty.
    const QString home = profile ? *profile : platform::envValue(env, QStringLiteral("HOME"), Qt::CaseInsensitive).value_or(QString());
    f.home = isAbsolute(home, true) ? home : QString();
    const auto appData = platform::envValue(env, QStringLiteral("APPDATA"), Qt::CaseInsensitive);
    // A set but relative APPDATA gives an empty folder, unlike XDG_CONFIG_HOME below, where a
    // relative value falls back to the home folder.
    if (appData)
        f.appData = isAbsolute(*appData, true) ? *appData : QString();
    else
        f.appData = f.join(f.home, {QStringLiteral("AppData"), QStringLiteral("Roaming")});
    return f;
}

Folders posixFolders(const platform::EnvList &env)
{
    Folders f;
    f.separator = QLatin1Char('/');
    const QString home = platform::envValue(env, QStringLiteral("HOME")).value_or(QString());
    f.home = isAbsolute(home, false) ? home : QString();
    // The XDG rule: a relative value is ignored.
    const QString config = platform::envValue(env, QStringLiteral("XDG_CONFIG_HOME")).value_or(QString());
    f.appData = isAbsolute(config, false) ? config : f.join(f.home, {QStringLiteral(".config")});
    return f;
}

Folders current()
{
#ifdef Q_OS_WIN
    return windowsFolders(platform::processEnvironment());
#else
    return posixFolders(platform::processEnvironment());
#endif
}

Files filesOf(const Folders &f)
{
    Files out;
    out.claudeDesktop = f.join(f.appData, {QStringLiteral("Claude"), QStringLiteral("claude_desktop_config.json")});
    out.claudeCode = f.join(f.home, {QStringLiteral(".claude.json")});
    out.cursor = f.join(f.home, {QStringLiteral(".cursor"), QStringLiteral("mcp.json")});
    out.vscode = f.join(f.appData, {QStringLiteral("Code"), QStringLiteral("User"), QStringLiteral("mcp.json")});
    out.skill =
        f.join(f.home, {QStringLiteral(".claude"), QStringLiteral("skills"), QStringLiteral("quillmor"), QStringLiteral("SKILL.md")});
    return out;
}

} // namespace qm::ai_paths
