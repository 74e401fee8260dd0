#pragma once
#include "core/platform.h"
#include <QChar>
#include <QString>
#include <QStringList>

// Where the local AI tools keep their configuration, from the environment. Each rule is
// a plain function of an environment, so both platforms' rules can be checked anywhere.
namespace qm::ai_paths {

struct Folders {
    QString home;    // "" when the environment names no usable home
    QString appData; // per-user application settings; "" when there is no usable one
    QChar separator;

    // The parts joined with the separator below `base`; "" when `base` is "".
    QString join(const QString &base, const QStringList &parts) const;
};

// Windows: home = USERPROFILE, else HOME; application data = APPDATA, else
// home\AppData\Roaming. A folder that is not an absolute path (an unset home would make
// every path hang off the drive's root) counts as missing.
Folders windowsFolders(const platform::EnvList &env);
// Linux: home = HOME; application data = XDG_CONFIG_HOME when absolute, else home/.config.
Folders posixFolders(const platform::EnvList &env);
// The rules of the running platform over the process environment.
Folders current();

bool isAbsolute(const QString &path, bool windows);

struct Files {
    QString claudeDesktop;
    QString claudeCode;
    QString cursor;
    QString vscode;
    QString skill;
};
Files filesOf(const Folders &folders);

} // namespace qm::ai_paths
