#pragma once
#include "desktop/project_fix.h"
#include "ui/primitives/glass_card.h"
#include <QCoro/QCoroTask>
#include <optional>

namespace qm::screens {
class Slot;
}

namespace qm::sites {

// Links the site to a local git working tree and says whether it is ready for local
// fixes. The link is a preference of this computer; no write right is needed.
class SourceFolderCard : public ui::GlassCard {
    Q_OBJECT
public:
    explicit SourceFolderCard(QString siteId, QWidget *parent = nullptr);

    const std::optional<QString> &folder() const { return m_folder; }
    const std::optional<GitState> &gitState() const { return m_git; }
    // The status line as shown ("" before the first inspection or without a folder).
    QString statusText() const;

    // Inspects the linked folder and shows the result.
    QCoro::Task<> check();
    // Lets the user choose a folder and links it.
    QCoro::Task<> pick();
    // Removes the link, without asking.
    QCoro::Task<> unlink();

Q_SIGNALS:
    // After every change of what the card shows.
    void shown();

private:
    void render();

    QString m_siteId;
    std::optional<QString> m_folder;
    std::optional<GitState> m_git;
    // Bumped by every link change, so an older inspection that ends late is dropped.
    quint64 m_generation = 0;
    screens::Slot *m_content;
};

} // namespace qm::sites
