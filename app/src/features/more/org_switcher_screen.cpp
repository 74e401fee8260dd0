/*
 * Shows the user's organisations in a lazily built list and runs the switch to the one picked.
 * Changes of the sign-in state, and the start and end of a switch, all go through the same
 * rebuild, which compares the new values with those last shown and hands the list new rows only
 * when they differ. The switch is awaited, so the page may be gone when it ends and is checked
 * before it is touched again.
 */
#include "features/more/org_switcher_screen.h"
#include "core/api/client.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/auth/session.h"
#include "core/auth/store.h"
#include "core/i18n.h"
#include "core/state/watcher.h"
#include "features/more/org_card.h"
#include "features/shared/screen_actions.h"
#include "ui/feedback/toast.h"
#include "ui/layout/lazy_list.h"
#include "ui/primitives/app_text.h"
#include <QPointer>

namespace qm {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

// Reads the sign-in state at the moment of the call, so a pick is compared with the organisation
// that is current then.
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
    // One list for the page's life: a change refills the cards in view where they stand.
    addChild(ui::LazyList::keep(m_list, {.spacing = 16, .estimatedRowHeight = 72}, {}));
    auto *watcher = new state::Watcher(this);
    watcher->watch(store::authProvider, [this](const state::AsyncValue<AuthState> &) { rebuild(); });
}

void OrgSwitcherScreen::rebuild()
{
    const AuthState auth = providers::appContainer->read(store::authProvider).valueOr(AuthState::initial());
    const std::optional<QString> current = auth.org ? std::optional(OrgSummary(*auth.org).id()) : std::nullopt;
    // The sign-in state changes for more than the list (the user reloaded, a token): the
    // cards stay as they are then.
    if (m_built && m_shownOrgs == auth.orgs && m_shownCurrent == current && m_shownSwitching == m_switching)
        return;
    // Needed for the first run: an empty list with no current organisation equals the members'
    // defaults and would otherwise count as already shown.
    m_built = true;
    m_shownOrgs = auth.orgs;
    m_shownCurrent = current;
    m_shownSwitching = m_switching;
    const QList<QJsonObject> orgs = auth.orgs;
    // Captures copies, so a row built later while scrolling shows the same state as the rows
    // already in view.
    const auto inOf = [orgs, current, switching = m_switching](int i) {
        const QString id = OrgSummary(orgs[i]).id();
        const bool isCurrent = current && *current == id;
        using Mark = more::OrgCard::Mark;
        // A running switch outranks the current mark. With no switch running the optional is empty
        // and equals no id.
        return more::OrgCard::In{.org = orgs[i],
                                 .isCurrent = isCurrent,
                                 .mark = switching == id ? Mark::switching
                                     : isCurrent         ? Mark::current
                                                         : Mark::none};
    };
    QPointer<OrgSwitcherScreen> self(this);
    ui::LazyList::Rows rows;
    rows.count = int(orgs.size());
    rows.build = [self, inOf](int i) -> QWidget * {
        auto *card = new more::OrgCard([self](const QString &id) {
            if (self)
                async::detach(self->pick(id), QStringLiteral("org-switcher"));
        });
        card->refill(inOf(i));
        return card;
    };
    rows.rebind = [inOf](QWidget *row, int i) {
        auto *card = qobject_cast<more::OrgCard *>(row);
        if (card)
            card->refill(inOf(i));
        // False reports that the row was not an OrgCard and has not been refilled.
        return card != nullptr;
    };
    ui::LazyList::keep(m_list, {.spacing = 16, .estimatedRowHeight = 72}, std::move(rows));
}

// The id is taken by value: the card's own string may change or go away while the switch is
// awaited.
QCoro::Task<> OrgSwitcherScreen::pick(QString id)
{
    QPointer<OrgSwitcherScreen> self(this);
    // Picking the current organisation needs no switch and only closes the page.
    if (currentId() == id) {
        close();
        co_return;
    }
    // Set before the wait, so that the progress mark shows while the switch runs.
    m_switching = id;
    rebuild();
    bool switched = false;
    try {
        co_await session::switchOrg(id);
        switched = true;
    } catch (...) {
        Toast::error(client::errorMessage(std::current_exception()));
    }
    // The page may have been closed during the wait; no member may be touched then.
    if (!self)
        co_return;
    // Cleared after success and failure alike. After a failure the page stays open for another
    // pick.
    m_switching.reset();
    rebuild();
    if (switched)
        close();
}

void OrgSwitcherScreen::close() { screens::closePage(this); }

} // namespace qm
