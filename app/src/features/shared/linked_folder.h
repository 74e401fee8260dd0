#pragma once
#include "desktop/project_fix.h"
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

namespace qm::screens {

// A site's linked git working tree as a page holds it: the folder (a preference of this
// computer) and what its last inspection found. Every link change drops an inspection
// still running for the folder before.
class LinkedFolder : public QObject {
    Q_OBJECT
public:
    // `pickTitle`: the bundle key of the folder picker's title.
    LinkedFolder(QString siteId, QString pickTitle, QObject *parent = nullptr);

    const std::optional<QString> &folder() const { return m_folder; }
    const std::optional<GitState> &gitState() const { return m_git; }
    // An inspection the page made itself (changed() is not emitted: the page shows it).
    void setGitState(GitState git) { m_git = std::move(git); }
    // The status line as shown ("" before the first inspection or without a folder).
    QString statusText() const;

    // Inspects the linked folder and keeps the result (none without a folder).
    QCoro::Task<> check();
    // Lets the user choose a folder and links it; its inspection starts then and ends on
    // its own (changed() tells).
    QCoro::Task<> pick();
    // Removes the link, without asking.
    QCoro::Task<> unlink();

Q_SIGNALS:
    // After every change of the folder or of its inspection.
    void changed();

private:
    void link(std::optional<QString> folder);

    QString m_siteId;
    QString m_pickTitle;
    std::optional<QString> m_folder;
    std::optional<GitState> m_git;
    quint64 m_generation = 0;
};

} // namespace qm::screens
