#include "features/more/org_card.h"
#include "core/api/models.h"
#include "core/theme.h"
#include "features/more/people_pieces.h"
#include "ui/brand/brand_parts.h"
#include "ui/icon.h"
#include "ui/layout/virtual_list.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/rows.h"

namespace qm::more {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

OrgCard::OrgCard(std::function<void(const QString &)> onPick, QWidget *parent) : ui::GlassCard(nullptr, parent), m_onPick(std::move(onPick))
{
    m_tile = new InitialTile(QString(), 40, 12);
    m_name = new AppText(QString(), TextVariant::label);
    m_role = (new AppText(QString(), TextVariant::caption))->setMuted();
    auto *texts = new ui::VCol({m_name, m_role}, 2);
    m_plan = new ui::PlanBadge(QString());
    m_mark = new ui::IconView(ui::Icon("check_circle"), 20, &AppTheme::success);
    m_mark->hide();
    auto *row = new ui::HRow({m_tile, texts, m_plan, m_mark}, 12, ui::CrossAxis::center);
    row->setFill(texts);
    setChild(row);
    setHue(Hue::lime);
    setOnTap([this] {
        if (!m_id.isNull() && m_onPick)
            m_onPick(m_id);
    });
}

void OrgCard::refill(const In &in)
{
    const OrgSummary org(in.org);
    m_id = org.id();
    setObjectName(m_id);
    m_tile->setLetter(initialOf(org.name()));
    m_name->setText(org.name());
    m_role->setText(Text::tr(QStringLiteral("org.role.") + org.role()));
    m_plan->setPlan(org.plan());
    setVariant(in.isCurrent ? ui::CardVariant::outline : ui::CardVariant::glass);
    setChoice(in.isCurrent);
    if (in.mark == Mark::switching) {
        m_mark->setIcon(ui::Icon("sync"));
        m_mark->setIconSize(18);
        m_mark->setColor(&AppTheme::textMuted);
        m_mark->setObjectName(QStringLiteral("switching"));
    } else if (in.mark == Mark::current) {
        m_mark->setIcon(ui::Icon("check_circle"));
        m_mark->setIconSize(20);
        m_mark->setColor(&AppTheme::success);
        m_mark->setObjectName(QStringLiteral("current"));
    } else {
        m_mark->setObjectName(QString());
    }
    ui::setPartShown(m_mark, in.mark != Mark::none);
}

} // namespace qm::more
