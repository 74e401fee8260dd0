/*
 * Lists the organisation's members as cards in a lazy list. The screen watches the members
 * provider, shows a skeleton until rows arrive and refreshes the same provider on request. Each
 * member is one JSON object read through several typed views, and the card joins their values. The
 * helpers for the shown name and the role's tone are open to other code.
 */
#include "features/more/members_screen.h"
#include "core/api/models.h"
#include "core/format.h"
#include "core/i18n.h"
#include "features/more/people_pieces.h"
#include "features/shared/cell_body.h"
#include "features/shared/screen_actions.h"
#include "ui/brand/brand_parts.h"
#include "ui/layout/lazy_list.h"
#include "ui/layout/skeleton.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_link.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"

namespace qm {

namespace more {

QString memberName(const QJsonObject &member)
{
    const auto name = MeUser(member).name();
    return name && !name->isEmpty() ? *name : MeUser(member).email();
}

// Only owner and admin stand out; a plain member and an unknown role share the neutral tone.
Tone memberRoleTone(const QString &role)
{
    if (role == QLatin1String("owner"))
        return Tone::accent;
    if (role == QLatin1String("admin"))
        return Tone::brand;
    return Tone::neutral;
}

} // namespace more

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

// The user's fields, the join date and the role all lie side by side in the same object, which is
// why three different views wrap it here.
QWidget *memberCard(const QJsonObject &member)
{
    const QString name = more::memberName(member);
    auto *avatar = new more::Avatar(MeUser(member).image(), 40, new more::InitialTile(more::initialOf(name), 40, 20));
    auto *title = new AppText(name, TextVariant::label);
    // The caption always carries the e-mail address, so a member without a name shows it twice, as
    // title and here.
    const QString line = MeUser(member).email() + QStringLiteral(" · ") + format::fmtDate(Member(member).joinedAt());
    auto *caption = (new AppText(line, TextVariant::caption))->setMuted();
    auto *texts = new ui::VCol({title, caption}, 2);
    const QString role = OrgSummary(member).role();
    auto *badge = new ui::AppBadge(Text::tr(QStringLiteral("org.role.") + role), more::memberRoleTone(role));
    auto *row = new ui::HRow({avatar, texts, badge}, 12, ui::CrossAxis::center);
    // The texts take the spare width, which keeps the role badges aligned at the right edge
    // whatever the length of the name.
    row->setFill(texts);
    return new ui::GlassCard(row);
}

} // namespace

MembersScreen::MembersScreen(QWidget *parent)
    : ui::AppScreen(
        {.title = Text::tr(QStringLiteral("members.title")), .onRefresh = [] { screens::startRefresh(providers::membersProvider); }}, {},
        parent)
{
    addChild(new screens::CellBody<providers::Maps>(
        providers::membersProvider,
        [this](const providers::Maps &members) {
            ui::LazyList::Rows rows;
            rows.count = int(members.size());
            // The list is captured by value because rows are built later, after this function has
            // returned. There is no rebind function, so no row is refilled for another member
            // here.
            rows.build = [members](int i) { return memberCard(members[i]); };
            return new ui::VCol({ui::LazyList::keep(m_list, {.spacing = 16, .estimatedRowHeight = 70}, std::move(rows))}, 0);
        },
        [] { return new ui::SkeletonList(4, 70); }));
    addChild(ui::webLink(QStringLiteral("/settings"), Text::tr(QStringLiteral("members.inviteWeb"))));
}

} // namespace qm
