/*
 * Assembles the home page from a top slot, with organisation, greeting and e-mail reminder, and a
 * body drawn from the overview document. A change of the session redraws the top alone, while
 * building the body redraws the top as well. The site list comes from a provider of its own: the
 * watcher keeps its rows in m_sites and rebuilds the body when they differ, and buildBody() shows
 * the first four. Refreshing the page fetches both providers again.
 */
#include "features/overview/overview_screen.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/auth/store.h"
#include "core/i18n.h"
#include "core/logging.h"
#include "core/state/watcher.h"
#include "features/overview/greeting.h"
#include "features/overview/overview_cards.h"
#include "features/shared/screen_actions.h"
#include "features/shared/session_pills.h"
#include "ui/brand/brand_mark.h"
#include "ui/brand/pills.h"
#include "ui/first_frame.h"
#include "ui/icon.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/skeleton.h"
#include "ui/layout/slot.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include <QEvent>
#include <QWindow>
#include <algorithm>

namespace qm {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

// Both cells fetch at once; done when both have their new value.
QCoro::Task<> refreshBoth()
{
    // QCoro tasks start running when they are called, so both fetches are under way before the
    // first co_await. Awaiting each call in place would load them one after the other.
    auto overview = providers::appContainer->refresh(providers::overviewProvider);
    auto sites = providers::appContainer->refresh(providers::sitesProvider);
    co_await std::move(overview);
    co_await std::move(sites);
}

QWidget *titleRow(const AuthState &auth)
{
    // A session without an organisation still gets a title, the fixed fallback name.
    const QString org = auth.org ? OrgSummary(*auth.org).name() : QStringLiteral("Quillmor");
    auto *name = (new AppText(org, TextVariant::mono))->setMaxLines(1);
    auto *row = new ui::HRow({new ui::BrandMark(28), name, screens::orgPill()}, 10, ui::CrossAxis::center);
    row->setFill(name);
    return row;
}

QWidget *greeting(const AuthState &auth)
{
    // The hour is turned into a key once, here; the callback below only translates it, so a page
    // left open keeps its greeting until the top is rebuilt.
    const QString key = overview::greetingKey(overview::localNow().time().hour());
    const QString first = overview::firstName(auth.user ? MeUser(*auth.user).name() : std::nullopt);
    QList<QWidget *> lines;
    // For the first name "Ada" this line ends in a comma and a second line reads "Ada."; without a
    // first name the greeting stands alone, without the comma.
    lines << new AppText(Text::of([key, first] { return i18n::tr(key) + (first.isEmpty() ? QString() : QStringLiteral(",")); }),
                         TextVariant::hero);
    if (!first.isEmpty())
        lines << (new AppText(first + QLatin1Char('.'), TextVariant::hero))->setColor(&AppTheme::cyan);
    auto *hello = new ui::VCol(lines, 2);
    auto *subtitle = (new AppText(Text::tr(QStringLiteral("overview.subtitle")), TextVariant::body))->setMuted();
    return new ui::VCol({hello, subtitle}, 6);
}

QWidget *emailBanner()
{
    auto *icon = new ui::IconView(ui::Icon("mark_email_unread"), 22, &AppTheme::warning);
    auto *title = (new AppText(Text::tr(QStringLiteral("verify.banner")), TextVariant::label))->setWeight(ui::TextWeight::semibold);
    auto *text = (new AppText(Text::tr(QStringLiteral("verify.bannerText")), TextVariant::caption))->setMuted();
    auto *texts = new ui::VCol({title, text}, 2);
    auto *chevron = new ui::IconView(ui::Icon("chevron_right"), 20, &AppTheme::textFaint);
    auto *row = new ui::HRow({icon, texts, chevron}, 12, ui::CrossAxis::center);
    row->setFill(texts);
    auto *card = new ui::GlassCard(row);
    card->setVariant(ui::CardVariant::outline)->setHue(Hue::warning);
    card->setOnTap([card] { screens::open(card, QStringLiteral("/verify-email")); });
    return card;
}

// The page argument both switches the "see all" action on and is the widget it opens from. The top
// issues block passes none, so its handler, which would hold a null page, gets no label to trigger
// it.
ui::Section *section(const char *eyebrow, const char *title, const QList<QWidget *> &children, QWidget *page = nullptr, QString seeAll = {})
{
    // Without a label there is no action.
    ui::Section::Options o{.eyebrow = Text::tr(QString::fromLatin1(eyebrow)),
                           .title = Text::tr(QString::fromLatin1(title)),
                           .actionLabel = page ? std::optional(Text::tr(QStringLiteral("common.seeAll"))) : std::nullopt,
                           .onAction = [page, seeAll] { screens::open(page, seeAll); }};
    return new ui::Section(o, children);
}

} // namespace

// The refresh handler captures nothing of the screen, so a reload still running after the page has
// closed doesn't reach into it.
OverviewScreen::OverviewScreen(QWidget *parent)
    : ui::AppScreen({.onRefresh = [] { async::detach(refreshBoth(), QStringLiteral("overview")); },
                     .name = ui::Text::tr(QStringLiteral("tabs.overview"))},
                    {}, parent)
{
    // Must exist before anything can call rebuildTop(), which writes into it: the body's builder
    // does so, and so does the session watcher.
    m_top = new ui::Slot;
    addChild(m_top);
    // The banner stands outside the data body, so it shows while the overview loads or fails.
    m_body = new screens::CellBody<providers::Map>(
        providers::overviewProvider, [this](const providers::Map &doc) { return buildBody(doc); },
        [] { return new ui::SkeletonList(4, 96); });
    addChild(m_body);

    // Set up last because its callbacks use m_top and m_body. As a child of the screen it is
    // destroyed along with it.
    auto *watcher = new state::Watcher(this);
    watcher->watch(store::authProvider, [this](const state::AsyncValue<AuthState> &) { rebuildTop(); });
    watcher->watch(providers::sitesProvider, [this](const state::AsyncValue<providers::Rows> &v) {
        // A list that is loading or has failed without a value becomes nullopt, which takes the
        // sites block off the page.
        std::optional<providers::Rows> sites = v.hasValue() ? std::optional(v.value()) : std::nullopt;
        // A reload that brings the same rows ends here, which spares the whole body a rebuild.
        if (sites == m_sites)
            return;
        // Stored before the rebuild, because buildBody() reads the rows from m_sites and not from
        // the provider.
        m_sites = std::move(sites);
        m_body->rebuild();
    });
}

void OverviewScreen::rebuildTop()
{
    // While the session has no value yet, the initial state stands in, so the top can be drawn at
    // any time.
    const AuthState auth = providers::appContainer->read(store::authProvider).valueOr(AuthState::initial());
    QList<QWidget *> parts{titleRow(auth), greeting(auth)};
    // A session without a user counts as unverified, so the reminder shows then too.
    if (!auth.user || !MeUser(*auth.user).emailVerified())
        parts << emailBanner();
    m_top->set(new ui::VCol(parts, 16));
}

QWidget *OverviewScreen::buildBody(const providers::Map &doc)
{
    // The greeting's hour is read again whenever the page is built.
    rebuildTop();
    const Overview overview(doc);
    // An organisation without sites gets only the invitation to add one; returning early skips
    // cards that would show nothing but zeros and gaps.
    if (overview.sites() == 0) {
        // Nothing else of the document shows, and the action is offered whatever the role.
        ui::EmptyState::Options empty{.icon = ui::Icon("public"),
                                      .title = Text::tr(QStringLiteral("overview.noSites")),
                                      .text = Text::tr(QStringLiteral("overview.noSitesText")),
                                      .actionLabel = Text::tr(QStringLiteral("sites.add")),
                                      .onAction = [this] { screens::open(this, QStringLiteral("/sites/new")); },
                                      .tone = ui::EmptyTone::brand};
        auto *view = new ui::EmptyState(empty);
        // Both ways out of this method log the first frame, so the measurement also covers an
        // organisation without sites.
        ui::logFirstFrameOnScreen(view, "[overview] first data frame on screen");
        return view;
    }
    QList<QWidget *> blocks{overview::healthCard(overview), overview::statTiles(overview)};
    const QJsonObject pending = models::jmo(doc, QStringLiteral("pending"));
    // The stat tile above shows the total even at 0; the card appears only when there is something
    // to approve.
    if (Pending(pending).total() > 0)
        blocks << overview::pendingCard(pending);
    if (const auto attention = overview.attention(); !attention.isEmpty()) {
        QList<QWidget *> cards;
        for (const AttentionItem &item : attention)
            cards << overview::attentionCard(item);
        blocks << section("overview.attentionEyebrow", "overview.attention", {new ui::VCol(cards, 12)}, this,
                          QStringLiteral("/notifications"));
    }
    if (const auto issues = overview.topIssues(); !issues.isEmpty())
        blocks << section("overview.issuesEyebrow", "overview.topIssues", {overview::topIssuesCard(issues)});
    // These rows load independently of the document, so they may not be there yet. The block is
    // then left out, and the watcher rebuilds the body once they arrive.
    if (m_sites && !m_sites->isEmpty()) {
        QList<QWidget *> rows;
        // Seven sites give four rows and two sites give two; the section's action leads to the
        // full list.
        for (int i = 0; i < std::min(4, m_sites->size()); ++i)
            rows << overview::siteRow(m_sites->at(i));
        blocks << section("overview.sitesEyebrow", "tabs.sites", {new ui::VCol(rows, 12)}, this, QStringLiteral("/sites"));
    }
    auto *view = new ui::VCol(blocks, 16);
    ui::logFirstFrameOnScreen(view, "[overview] first data frame on screen");
    return view;
}

} // namespace qm
