/*
 * Shows whether a site has a linked local folder and what state its git tree is in. The card keeps
 * no copy of that state: the buttons start pick() or unlink() on the LinkedFolder, whose changed
 * signal leads back to render(), which reads the folder and git state again and replaces the whole
 * content.
 */
#include "features/sites/source_folder_card.h"
#include "core/async.h"
#include "core/i18n.h"
#include "features/shared/local_folder.h"
#include "ui/icon.h"
#include "ui/layout/slot.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/rows.h"
#include "ui/text_box.h"

namespace qm::sites {

using ui::Text;

SourceFolderCard::SourceFolderCard(QString siteId, QWidget *parent)
    : ui::GlassCard(nullptr, parent), m_linked(new screens::LinkedFolder(std::move(siteId), QStringLiteral("fix.siteFolderTitle"), this))
{
    setVariant(ui::CardVariant::glass);
    setHue(Hue::cyan);
    m_content = new ui::Slot;
    setChild(m_content);
    // Connected before check() starts, so that no change it reports is missed. The direct render()
    // fills the card while the inspection is still to come.
    connect(m_linked, &screens::LinkedFolder::changed, this, &SourceFolderCard::render);
    render();
    async::detach(check(), QStringLiteral("sites"));
}

void SourceFolderCard::render()
{
    auto *icon = new ui::IconView(ui::Icon("folder"), 18, &AppTheme::primary);
    auto *title =
        (new ui::AppText(Text::tr(QStringLiteral("fix.siteFolderTitle")), ui::TextVariant::body))->setWeight(ui::TextWeight::semibold);
    auto *row = new ui::HRow({icon, title}, 8, ui::CrossAxis::center);
    row->setFill(title);
    // A button's callback cannot await, so the task is detached. The buttons capture this helper
    // by copy, as it goes out of scope when render() returns.
    const auto start = [this](QCoro::Task<> task) { async::detach(std::move(task), QStringLiteral("sites")); };
    QList<QWidget *> lines{row};
    const std::optional<QString> &folder = m_linked->folder();
    if (!folder) {
        auto *pickButton = new ui::AppButton(Text::tr(QStringLiteral("fix.pick")), ui::ButtonVariant::secondary, ui::ButtonSize::sm,
                                             [this, start] { start(pick()); });
        pickButton->setIcon(ui::Icon("folder_open"));
        row->addChild(pickButton);
        lines << (new ui::AppText(Text::tr(QStringLiteral("fix.siteFolderText")), ui::TextVariant::body))->setMuted()->setSize(13);
    } else {
        row->addChild(new ui::AppButton(Text::tr(QStringLiteral("fix.change")), ui::ButtonVariant::ghost, ui::ButtonSize::sm,
                                        [this, start] { start(pick()); }));
        row->addChild(new ui::AppButton(Text::tr(QStringLiteral("fix.unlink")), ui::ButtonVariant::ghost, ui::ButtonSize::sm,
                                        [this, start] { start(unlink()); }));
        lines << new screens::MonoLine(*folder);
        // Until an inspection has given a result, only the path is shown, without a status line.
        if (const std::optional<GitState> &state = m_linked->gitState()) {
            // Copied because the text function below can run after render() has returned, when the
            // state held by m_linked may be another one.
            const GitState git = *state;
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
