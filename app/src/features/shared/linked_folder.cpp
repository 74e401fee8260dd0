/*
 * Keeps a site's folder and the git state found in it in step with the stored setting. pick() and
 * unlink() wait for the setting to be stored, then call link(), which raises the generation,
 * clears the old state and emits changed(). The coroutines hold a QPointer to the object, since it
 * may be deleted during a wait.
 */
#include "features/shared/linked_folder.h"
#include "core/async.h"
#include "core/i18n.h"
#include "desktop/folder_picker.h"
#include "features/shared/local_folder.h"
#include <QPointer>

namespace qm::screens {

LinkedFolder::LinkedFolder(QString siteId, QString pickTitle, QObject *parent)
    : QObject(parent), m_siteId(std::move(siteId)), m_pickTitle(std::move(pickTitle)), m_folder(ProjectFix::dirFor(m_siteId))
{
}

QString LinkedFolder::statusText() const { return m_folder && m_git ? gitStatusText(*m_git) : QString(); }

QCoro::Task<> LinkedFolder::check()
{
    QPointer self(this);
    // If a check starts at generation 3 and a pick raises it to 4, the late result for the old
    // folder is dropped.
    const quint64 generation = m_generation;
    const std::optional<QString> folder = m_folder;
    std::optional<GitState> state;
    if (folder)
        state = co_await ProjectFix::inspect(*folder);
    // Only the inspection of the folder linked last is kept.
    if (!self || self->m_generation != generation)
        co_return;
    // Without a folder this stores none, and changed() is emitted all the same.
    self->m_git = state;
    Q_EMIT self->changed();
}

QCoro::Task<> LinkedFolder::pick()
{
    QPointer self(this);
    const QString title = i18n::tr(m_pickTitle);
    const QString confirm = i18n::tr(QStringLiteral("fix.pickConfirm"));
    // A change starts where the linked folder is.
    const std::optional<QString> picked = co_await folder_picker::pickFolder(title, confirm, m_folder);
    if (!picked || !self)
        co_return;
    const QString siteId = m_siteId;
    co_await ProjectFix::setDir(siteId, *picked);
    if (!self)
        co_return;
    self->link(*picked);
    async::detach(self->check(), QStringLiteral("screens"));
}

QCoro::Task<> LinkedFolder::unlink()
{
    QPointer self(this);
    const QString siteId = m_siteId;
    co_await ProjectFix::setDir(siteId, std::nullopt);
    if (!self)
        co_return;
    self->link(std::nullopt);
}

void LinkedFolder::link(std::optional<QString> folder)
{
    ++m_generation;
    m_folder = std::move(folder);
    m_git.reset();
    Q_EMIT changed();
}

} // namespace qm::screens
