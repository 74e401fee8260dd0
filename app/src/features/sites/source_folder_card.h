#pragma once
#include "features/shared/linked_folder.h"
#include "ui/primitives/glass_card.h"
#include <QCoro/QCoroTask>
#include <optional>

namespace qm::ui {
class Slot;
}

namespace qm::sites {

// Links the site to a local git working tree and says whether it is ready for local
// fixes. The link is a preference of this computer; no write right is needed.
class SourceFolderCard : public ui::GlassCard {
    Q_OBJECT
public:
    explicit SourceFolderCard(QString siteId, QWidget *parent = nullptr);

    const std::optional<QString> &folder() const { return m_linked->folder(); }
    const std::optional<GitState> &gitState() const { return m_linked->gitState(); }
    // The status line as shown ("" before the first inspection or without a folder).
    QString statusText() const { return m_linked->statusText(); }

    // Inspects the linked folder and shows the result.
    QCoro::Task<> check() { return m_linked->check(); }
    // Lets the user choose a folder and links it.
    QCoro::Task<> pick() { return m_linked->pick(); }
    // Removes the link, without asking.
    QCoro::Task<> unlink() { return m_linked->unlink(); }

Q_SIGNALS:
    // After every change of what the card shows.
    void shown();

private:
    void render();

    screens::LinkedFolder *m_linked;
    ui::Slot *m_content;
};

} // namespace qm::sites
