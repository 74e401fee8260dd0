#include "features/more/org_switcher_screen.h"
#include "core/api/client.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/auth/session.h"
#include "core/auth/store.h"
#include "core/i18n.h"
#include "core/state/watcher.h"
#include "features/more/people_pieces.h"
#include "features/shared/screen_actions.h"
#include "ui/layout/slot.h"
#include "ui/brand/brand_parts.h"
#include "ui/feedback/toast.h"
#include "ui/icon.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include <QPointer>

namespace qm {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

std::optional<QString> currentId()
{
    const AuthState auth = providers::appContainer->read(store::authProvider).valueOr(AuthState::initial());
    return auth.org ? std::optional(OrgSummary(*auth.org).id()) : std::nullopt;
}

} // namespace

OrgSwitcherScreen::OrgSwitcherScreen(QWidget *parent)
    : ui::AppScreen({.title = Text::tr(QStringLiteral("org.switch")), .modal = true}, {}, parent)
{
    addChild((new AppText(Text::tr(QStringLiteral("org.switchText")), TextVariant::body))->setMuted());
    m_list = new screens::Slot;
    addChild(m_list);
    auto *watcher = new state::Watcher(this);
    watcher->watch(store::authProvider, [this](const state::AsyncValue<AuthState> &) { rebuild(); });
}

void OrgSwitcherScreen::rebuild()
{
    const AuthState auth = providers::appContainer->read(store::authProvider).valueOr(AuthState::initial());
    const std::optional<QString> current = auth.org ? std::optional(OrgSummary(*auth.org).id()) : std::nullopt;
    QList<QWidget *> cards;
    for (const QJsonObject &json : auth.orgs) {
        const OrgSummary org(json);
        const QString id = org.id();
        const bool isCurrent = current && *current == id;
        auto *name = new AppText(org.name(), TextVariant::label);
        auto *role = (new AppText(Text::tr(QStringLiteral("org.role.") + org.role()), TextVariant::caption))->setMuted();
        auto *texts = new ui::VCol({name, role}, 2);
        QList<QWidget *> parts{new more::InitialTile(more::initialOf(org.name()), 40, 12), texts, new ui::PlanBadge(org.plan())};
        if (m_switching == id) {
            auto *sync = new ui::IconView(ui::Icon("sync"), 18, &AppTheme::textMuted);
            sync->setObjectName(QStringLiteral("switching"));
            parts << sync;
        } else if (isCurrent) {
            auto *check = new ui::IconView(ui::Icon("check_circle"), 20, &AppTheme::success);
            check->setObjectName(QStringLiteral("current"));
            parts << check;
        }
        auto *row = new ui::HRow(parts, 12, ui::CrossAxis::center);
        row->setFill(texts);
        auto *card = new ui::GlassCard(row);
        card->setHue(Hue::lime)->setVariant(isCurrent ? ui::CardVariant::outline : ui::CardVariant::glass)->setChoice(isCurrent);
        card->setObjectName(id);
        QPointer<OrgSwitcherScreen> self(this);
        card->setOnTap([self, id] {
            if (self)
                async::detach(self->pick(id), QStringLiteral("org-switcher"));
        });
        cards << card;
    }
    m_list->set(new ui::VCol(cards, 16));
}

QCoro::Task<> OrgSwitcherScreen::pick(QString id)
{
    QPointer<OrgSwitcherScreen> self(this);
    if (currentId() == id) {
        close();
        co_return;
    }
    m_switching = id;
    rebuild();
    bool switched = false;
    try {
        co_await session::switchOrg(id);
        switched = true;
    } catch (...) {
        Toast::error(client::errorMessage(std::current_exception()));
    }
    if (!self)
        co_return;
    m_switching.reset();
    rebuild();
    if (switched)
        close();
}

void OrgSwitcherScreen::close()
{
    screens::closePage(this);
}

} // namespace qm
