/*
 * Builds the menu tab: a header, a part that depends on the session, and fixed groups of links
 * below it. The session part lives in a slot, and a watcher on the auth provider has it rebuilt
 * when the state changes, while the rest of the page is left alone. A rebuild reads the auth state
 * afresh and makes the profile card and, with an organisation, its group of rows. Handlers reach
 * the screen through a guarded pointer, so a late tap on a deleted screen does nothing.
 */
#include "features/more/more_screen.h"
#include "core/api/models.h"
#include "core/app_version.h"
#include "core/async.h"
#include "core/auth/store.h"
#include "core/i18n.h"
#include "core/links.h"
#include "core/state/watcher.h"
#include "features/more/people_pieces.h"
#include "features/shared/account_rows.h"
#include "features/shared/screen_actions.h"
#include "features/shared/session_pills.h"
#include "features/shared/texts.h"
#include "ui/brand/brand_parts.h"
#include "ui/brand/pills.h"
#include "ui/glow_layer.h"
#include "ui/icon.h"
#include "ui/language.h"
#include "ui/layout/app_list_item.h"
#include "ui/layout/slot.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include <QPainter>

namespace qm {

namespace more {

// Without a user the source is "?"; the e-mail address is used only when the name is absent. At
// most two initials are asked for.
QString initialsOf(const std::optional<QJsonObject> &user)
{
    QString source = QStringLiteral("?");
    if (user) {
        const auto name = MeUser(*user).name();
        source = name ? *name : MeUser(*user).email();
    }
    return ui::initialsOf(source, 2);
}

} // namespace more

namespace {

using screens::trText;
using ui::AppText;
using ui::Text;
using ui::TextVariant;

// The initials on the violet gradient square with its glow.
class InitialsTile : public ui::KitWidget {
public:
    explicit InitialsTile(QString initials) : m_initials(std::move(initials))
    {
        setFixedSize(52, 52);
        // Mouse events pass through the tile to what lies beneath, so a press on the initials
        // still counts as a tap on the profile card.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("initials"));
    }
    // The initials are painted and not held in a label, so they are given here for assistive
    // tools.
    QString accessibleText() const override { return m_initials; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &t = th();
        const auto pair = t.huePair(Hue::violet);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, 0, 52, 52);
        // A soft shadow below, drawn in place of a blur.
        for (int i = 0; i < 4; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(ColorAlpha::op(t.violet, 0.55 / (i + 3)));
            // Each pass grows the shape by one pixel on every side as its opacity falls: pass 0
            // insets the left edge by 2 at 0.55 / 3, about 0.18, and pass 3 reaches 1 beyond it at
            // 0.55 / 6, about 0.09. The intersection cuts the shape to the widget's 52 pixels, as
            // nothing can be painted outside it.
            p.drawRoundedRect(box.adjusted(2 - i, 8 - i, i - 2, 4 + i).intersected(QRectF(rect())), 16.64, 16.64);
        }
        // Runs from the top left to the bottom right corner, and is painted after the shadow so
        // that the square covers it.
        QLinearGradient g(box.topLeft(), box.bottomRight());
        g.setColorAt(0, pair[0]);
        g.setColorAt(1, pair[1]);
        p.setBrush(g);
        p.drawRoundedRect(box, 16.64, 16.64);
        const ui::TextStyle style = AppText::styleOf(this, TextVariant::title, std::nullopt, QColor(Qt::white));
        p.setFont(style.font);
        p.setPen(style.color);
        p.drawText(box, Qt::AlignCenter, m_initials);
    }

private:
    QString m_initials;
};

} // namespace

MoreScreen::MoreScreen(QWidget *parent) : ui::AppScreen({.name = trText("tabs.more")}, {}, parent)
{
    addChild(new ui::Header(trText("more.eyebrow"), trText("tabs.more"), std::nullopt, screens::orgPill()));
    // The slot is added here, empty, to hold its place between the header and the fixed groups;
    // rebuild fills it later.
    m_top = new ui::Slot;
    addChild(m_top);

    QPointer<MoreScreen> self(this);
    // The handler keeps the bare pointer and not a copy of the text, so pass string literals only:
    // they live as long as the program, while a temporary buffer would be gone by the time of the
    // tap.
    auto go = [self](const char *path) {
        return [self, path] {
            if (self)
                screens::open(self, QString::fromLatin1(path));
        };
    };
    addChild(new ui::ListGroup(
        trText("more.work"),
        {ui::listRow(trText("assistant.brand"), trText("assistant.subtitle"), ui::Icon("bolt"), Hue::cyan, go("/assistant")),
         ui::listRow(trText("leads.title"), trText("leads.subtitle"), ui::Icon("phone"), Hue::lime, go("/leads")),
         ui::listRow(trText("reports.title"), trText("reports.subtitle"), ui::Icon("description"), Hue::cyan, go("/reports")),
         ui::listRow(trText("social.title"), trText("social.subtitle"), ui::Icon("share"), Hue::magenta, go("/social"))}));
    addChild(account_rows::webGroup());
    addChild(account_rows::legalGroup());
    addChild(new ui::ListGroup(std::nullopt, {account_rows::signOutRow(this)}));
    // Given as a function, so the translated label and the version are put together when the text
    // is asked for.
    auto *version = new AppText(Text::of([] {
                                    return i18n::tr(QStringLiteral("settings.version"), {{QStringLiteral("version"), main::appVersion()}})
                                        + QStringLiteral(" · Tovrane");
                                }),
                                TextVariant::mono);
    version->setFaint()->setColor(&AppTheme::textFaint)->setAlign(Qt::AlignCenter);
    addChild(version);

    // The screen owns the watcher, so the watch ends with the screen and its callback cannot
    // outlive the captured pointer.
    auto *watcher = new state::Watcher(this);
    watcher->watch(store::authProvider, [this](const state::AsyncValue<AuthState> &) { rebuild(); });
}

// Makes the whole session part anew instead of updating widgets, so no row can keep data from an
// earlier session. When the provider holds no value, the initial auth state stands in for it.
void MoreScreen::rebuild()
{
    const AuthState auth = providers::appContainer->read(store::authProvider).valueOr(AuthState::initial());
    QPointer<MoreScreen> self(this);
    // Profile card.
    const auto user = auth.user;
    // Without a user this wraps an empty object, so the image, name and e-mail are read below only
    // after a test of the user.
    const MeUser me(user.value_or(QJsonObject()));
    auto *avatar = new more::Avatar(user ? me.image() : std::nullopt, 52, new InitialsTile(more::initialsOf(user)));
    QList<QWidget *> lines;
    // Empty when signed out, else the name, else the e-mail address. A user without a name
    // therefore sees the address in both lines.
    const QString shown = !user ? QString() : me.name() ? *me.name() : me.email();
    lines << new AppText(shown, TextVariant::heading);
    if (user)
        lines << (new AppText(me.email(), TextVariant::caption))->setMuted();
    auto *texts = new ui::VCol(lines, 2);
    QList<QWidget *> parts{avatar, texts};
    // The plan belongs to the organisation, so the badge is left out without one. It sits between
    // the texts and the chevron.
    if (auth.org)
        parts << new ui::PlanBadge(OrgSummary(*auth.org).plan());
    parts << new ui::IconView(ui::Icon("chevron_right"), 18, &AppTheme::textFaint);
    auto *row = new ui::HRow(parts, 14, ui::CrossAxis::center);
    // The texts take the spare width, which pushes the badge and the chevron to the right.
    row->setFill(texts);
    auto *profile = new ui::GlassCard(row);
    profile->setVariant(ui::CardVariant::tinted)->setHue(Hue::violet);
    profile->setOnTap([self] {
        if (self)
            screens::open(self, QStringLiteral("/settings"));
    });
    QList<QWidget *> blocks{profile};

    if (auth.org) {
        // With three organisations the row shows a badge "3" and opens the switcher. With one it
        // has no badge, no tap action and the chevron turned off, so it does not look like a link.
        const OrgSummary org(*auth.org);
        // With one organisation there is nothing to switch to.
        const bool switches = auth.orgs.size() >= 2;
        const std::function<void()> openSwitcher = [self] {
            if (self)
                screens::open(self, QStringLiteral("/org-switcher"));
        };
        ui::AppListItem::Options o{.title = Text(org.name()),
                                   .subtitle = Text::tr(QStringLiteral("org.role.") + org.role()),
                                   .icon = ui::Icon("business"),
                                   .hue = Hue::cyan,
                                   .trailing = switches ? new ui::AppBadge(Text(QString::number(auth.orgs.size())), Tone::cyan) : nullptr,
                                   .onTap = switches ? openSwitcher : nullptr,
                                   .chevron = switches ? std::nullopt : std::optional(false)};
        auto *orgRow = new ui::AppListItem(o);
        // A fixed name lets the row be found in the widget tree whatever its title or language.
        orgRow->setObjectName(QStringLiteral("orgRow"));
        const auto go = [self](const char *path) {
            return [self, path] {
                if (self)
                    screens::open(self, QString::fromLatin1(path));
            };
        };
        // Billing and members are about the current organisation, so their rows appear only inside
        // this branch, unlike the work links, which the constructor adds in any case.
        blocks << new ui::ListGroup(
            trText("org.title"),
            {orgRow, ui::listRow(trText("billing.title"), trText("billing.subtitle"), ui::Icon("credit_card"), Hue::violet, go("/billing")),
             ui::listRow(trText("members.title"), trText("members.subtitle"), ui::Icon("people"), Hue::magenta, go("/members"))});
    }
    // Set last, once all blocks are complete, so the slot goes from the old content to the new in
    // one step.
    m_top->set(new ui::VCol(blocks, 16));
}

} // namespace qm
