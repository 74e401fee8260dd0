#include "features/sites/source_folder_card.h"
#include "core/async.h"
#include "core/i18n.h"
#include "desktop/folder_picker.h"
#include "features/shared/local_folder.h"
#include "features/shared/slot.h"
#include "ui/icon.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/rows.h"
#include "ui/text_box.h"
#include <QPointer>

namespace qm::sites {

using ui::Text;

SourceFolderCard::SourceFolderCard(QString siteId, QWidget *parent)
    : ui::GlassCard(nullptr, parent), m_siteId(std::move(siteId))
{
    setVariant(ui::CardVariant::glass);
    setHue(Hue::cyan);
    m_content = new screens::Slot;
    setChild(m_content);
    m_folder = ProjectFix::dirFor(m_siteId);
    render();
    async::detach(check(), QStringLiteral("sites"));
}

QString SourceFolderCard::statusText() const { return m_folder && m_git ? screens::gitStatusText(*m_git) : QString(); }

QCoro::Task<> SourceFolderCard::check()
{
    QPointer self(this);
    const quint64 generation = m_generation;
    const std::optional<QString> folder = m_folder;
    std::optional<GitState> state;
    if (folder)
        state = co_await ProjectFix::inspect(*folder);
    // Only the inspection of the folder linked last is shown.
    if (!self || self->m_generation != generation)
        co_return;
    self->m_git = state;
    self->render();
}

QCoro::Task<> SourceFolderCard::pick()
{
    QPointer self(this);
    const auto picked = co_await folder_picker::pickFolder(i18n::tr(QStringLiteral("fix.siteFolderTitle")),
                                                           i18n::tr(QStringLiteral("fix.pickConfirm")));
    if (!picked || !self)
        co_return;
    const QString siteId = m_siteId;
    co_await ProjectFix::setDir(siteId, *picked);
    if (!self)
        co_return;
    ++self->m_generation;
    self->m_folder = *picked;
    self->m_git.reset();
    self->render();
    async::detach(self->check(), QStringLiteral("sites"));
}

QCoro::Task<> SourceFolderCard::unlink()
{
    QPointer self(this);
    co_await ProjectFix::setDir(m_siteId, std::nullopt);
    if (!self)
        co_return;
    ++self->m_generation;
    self->m_folder.reset();
    self->m_git.reset();
    self->render();
}

void SourceFolderCard::render()
{
    auto *icon = new ui::IconView(ui::Icon("folder"), 18, &AppTheme::primary);
    auto *title = (new ui::AppText(Text::tr(QStringLiteral("fix.siteFolderTitle")), ui::TextVariant::body))
                      ->setWeight(ui::TextWeight::semibold);
    auto *row = new ui::HRow({icon, title}, 8, ui::CrossAxis::center);
    row->setFill(title);
    const auto start = [this](QCoro::Task<> task) { async::detach(std::move(task), QStringLiteral("sites")); };
    QList<QWidget *> lines{row};
    if (!m_folder) {
        auto *pickButton = new ui::AppButton(Text::tr(QStringLiteral("fix.pick")), ui::ButtonVariant::secondary,
                                             ui::ButtonSize::sm, [this, start] { start(pick()); });
        pickButton->setIcon(ui::Icon("folder_open"));
        row->addChild(pickButton);
        lines << (new ui::AppText(Text::tr(QStringLiteral("fix.siteFolderText")), ui::TextVariant::body))->setMuted()->setSize(13);
    } else {
        row->addChild(new ui::AppButton(Text::tr(QStringLiteral("fix.change")), ui::ButtonVariant::ghost, ui::ButtonSize::sm,
                                        [this, start] { start(pick()); }));
        row->addChild(new ui::AppButton(Text::tr(QStringLiteral("fix.unlink")), ui::ButtonVariant::ghost, ui::ButtonSize::sm,
                                        [this, start] { start(unlink()); }));
        lines << new screens::MonoLine(*m_folder);
        if (m_git) {
            const GitState git = *m_git;
            const bool ready = screens::gitReady(git);
            auto *status = (new ui::AppText(Text::of([git] { return screens::gitStatusText(git); }), ui::TextVariant::body))
                               ->setSize(12.5)
                               ->setColor(ready ? &AppTheme::success : &AppTheme::warning);
            lines << status;
        }
    }
    m_content->set(new ui::VCol(lines, 8));
    Q_EMIT shown();
}

} // namespace qm::sites
