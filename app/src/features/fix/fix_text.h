#pragma once
#include <QJsonObject>
#include <QString>
#include <optional>

// The texts of a local fix that are not the user's: the agent's prompt, the commit
// message and the service paths.
namespace qm::fix {

// The agent's request for one issue: where it was found, what it is, the first 40
// affected URLs, and how this kind of run should fix it. `site` is absent while the site
// is not loaded.
QString prompt(const QJsonObject &issue, const std::optional<QJsonObject> &site, const QString &siteId, bool codeRun);

// "SEO: <title> (Quillmor)" on one line: cmd.exe cannot hand a line break on to git.
QString commitMessage(const QString &title);

} // namespace qm::fix
