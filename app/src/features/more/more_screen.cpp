#include "features/more/more_screen.h"
#include "core/api/models.h"
#include "core/app_version.h"
#include "core/async.h"
#include "core/auth/session.h"
#include "core/auth/store.h"
#include "core/env.h"
#include "core/i18n.h"
#include "core/links.h"
#include "core/state/watcher.h"
#include "features/more/people_pieces.h"
#include "features/shared/screen_actions.h"
#include "features/shared/slot.h"
#include "ui/language.h"
#include "ui/brand/brand_parts.h"
#include "ui/brand/pills.h"
#include "ui/feedback/dialogs.h"
#include "ui/glow_layer.h"
#include "ui/icon.h"
#include "ui/layout/app_list_item.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include <QPainter>
#include <QUrl>

namespace qm {

namespace more {

QString initialsOf(const std::optional<QJsonObject> &user)
{
    QString source = QStringLiteral("?");
    if (user) {
        const auto name = MeUser(*user).name();
        source = name ? *name : MeUser(*user).email();
    }
    return ui::initialsOf(source, 2);
}

QString supportAddress() { return QStringLiteral("support@") + Env::serviceHost(); }
QString docsUrl() { return QStringLiteral("https://docs.") + Env::serviceHost() + QLatin1Char('/'); }
QString servicePage(const QString &path) { return QStringLiteral("https://") + Env::serviceHost() + path; }

QCoro::Task<> confirmSignOut(QWidget *context)
{
    const QString title = i18n::tr(QStringLiteral("auth.signOut"));
    const QString message = i18n::tr(QStringLiteral("auth.signOutConfirm"));
    const bool yes = co_await feedback::confirmDialog(context, title, message, title, true);
    if (yes)
        co_await session::signOut();
}

ui::AppListItem *signOutRow(QWidget *page)
{
    ui::AppListItem::Options out{.title = ui::Text::tr(QStringLiteral("auth.signOut")),
                                 .icon = ui::Icon("logout"),
                                 .onTap = [self = QPointer<QWidget>(page)] {
                                     if (self)
                                         async::detach(confirmSignOut(self), QStringLiteral("more"));
                                 },
                                 .chevron = false,
                                 .danger = true};
    auto *row = new ui::AppListItem(out);
    row->setObjectName(QStringLiteral("signOut"));
    return row;
}

} // namespace more

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

// The initials on the violet gradient square with its glow.
class InitialsTile : public ui::KitWidget {
public:
    explicit InitialsTile(QString initials) : m_initials(std::move(initials))
    {
        setFixedSize(52, 52);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("initials"));
    }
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
            p.drawRoundedRect(box.adjusted(2 - i, 8 - i, i - 2, 4 + i).intersected(QRectF(rect())), 16.64, 16.64);
        }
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

ui::AppListItem *item(Text title, std::optional<Text> subtitle, ui::Icon icon, Hue hue, std::function<void()> onTap)
{
    ui::AppListItem::Options o{.title = std::move(title),
                               .subtitle = std::move(subtitle),
                               .icon = std::move(icon),
                               .hue = hue,
                               .onTap = std::move(onTap)};
    return new ui::AppListItem(o);
}

Text trKey(const char *key) { return Text::tr(QString::fromLatin1(key)); }

void openWeb(const QString &url) { async::detach(links::openWeb(url), QStringLiteral("more")); }

} // namespace

namespace more {

ui::ListGroup *webGroup()
{
    const QString dashboard = QUrl(links::webUrl(QStringLiteral("/"))).host();
    return new ui::ListGroup(
        trKey("more.web"),
        {item(trKey("more.openPanel"), Text(dashboard), ui::Icon("open_in_new"), Hue::blue, [] { openWeb(links::webUrl(QStringLiteral("/"))); }),
         item(trKey("more.help"), trKey("more.helpText"), ui::Icon("help_outline"), Hue::violet, [] { openWeb(docsUrl()); }),
         item(trKey("more.support"), Text(supportAddress()), ui::Icon("mail_outline"), Hue::cyan, [] {
             async::detach(links::openExternal(QStringLiteral("mailto:") + supportAddress()), QStringLiteral("more"));
         })});
}

ui::ListGroup *legalGroup()
{
    return new ui::ListGroup(
        trKey("more.legal"),
        {item(trKey("more.privacy"), std::nullopt, ui::Icon("shield"), Hue::neutral, [] { openWeb(servicePage(QStringLiteral("/privacy"))); }),
         item(trKey("more.terms"), std::nullopt, ui::Icon("article"), Hue::neutral, [] { openWeb(servicePage(QStringLiteral("/terms"))); })});
}

} // namespace more

MoreScreen::MoreScreen(QWidget *parent) : ui::AppScreen(ui::AppScreen::Options{}, {}, parent)
{
    addChild(new ui::Header(trKey("more.eyebrow"), trKey("tabs.more"), std::nullopt, new ui::OrgPill));
    m_top = new screens::Slot;
    addChild(m_top);

    QPointer<MoreScreen> self(this);
    auto go = [self](const char *path) {
        return [self, path] {
            if (self)
                screens::open(self, QString::fromLatin1(path));
        };
    };
    addChild(new ui::ListGroup(trKey("more.work"),
                               {item(trKey("assistant.brand"), trKey("assistant.subtitle"), ui::Icon("bolt"), Hue::cyan, go("/assistant")),
                                item(trKey("leads.title"), trKey("leads.subtitle"), ui::Icon("phone"), Hue::lime, go("/leads")),
                                item(trKey("reports.title"), trKey("reports.subtitle"), ui::Icon("description"), Hue::cyan, go("/reports")),
                                item(trKey("social.title"), trKey("social.subtitle"), ui::Icon("share"), Hue::magenta, go("/social"))}));
    addChild(more::webGroup());
    addChild(more::legalGroup());
    addChild(new ui::ListGroup(std::nullopt, {more::signOutRow(this)}));
    auto *version = new AppText(Text::of([] {
                                    return i18n::tr(QStringLiteral("settings.version"), {{QStringLiteral("version"), main::appVersion()}}) +
                                           QStringLiteral(" · Tovrane");
                                }),
                                TextVariant::mono);
    version->setFaint()->setColor(&AppTheme::textFaint)->setAlign(Qt::AlignCenter);
    addChild(version);

    auto *watcher = new state::Watcher(this);
    watcher->watch(store::authProvider, [this](const state::AsyncValue<AuthState> &) { rebuild(); });
}

void MoreScreen::rebuild()
{
    const AuthState auth = providers::appContainer->read(store::authProvider).valueOr(AuthState::initial());
    QPointer<MoreScreen> self(this);
    // Profile card.
    const auto user = auth.user;
    const MeUser me(user.value_or(QJsonObject()));
    auto *avatar = new more::Avatar(user ? me.image() : std::nullopt, 52, new InitialsTile(more::initialsOf(user)));
    QList<QWidget *> lines;
    const QString shown = !user ? QString() : me.name() ? *me.name() : me.email();
    lines << new AppText(shown, TextVariant::heading);
    if (user)
        lines << (new AppText(me.email(), TextVariant::caption))->setMuted();
    auto *texts = new ui::VCol(lines, 2);
    QList<QWidget *> parts{avatar, texts};
    if (auth.org)
        parts << new ui::PlanBadge(OrgSummary(*auth.org).plan());
    parts << new ui::IconView(ui::Icon("chevron_right"), 18, &AppTheme::textFaint);
    auto *row = new ui::HRow(parts, 14, ui::CrossAxis::center);
    row->setFill(texts);
    auto *profile = new ui::GlassCard(row);
    profile->setVariant(ui::CardVariant::tinted)->setHue(Hue::violet);
    profile->setOnTap([self] {
        if (self)
            screens::open(self, QStringLiteral("/settings"));
    });
    QList<QWidget *> blocks{profile};

    if (auth.org) {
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
                                   .trailing =
                                       switches ? new ui::AppBadge(Text(QString::number(auth.orgs.size())), Tone::cyan) : nullptr,
                                   .onTap = switches ? openSwitcher : nullptr,
                                   .chevron = switches ? std::nullopt : std::optional(false)};
        auto *orgRow = new ui::AppListItem(o);
        orgRow->setObjectName(QStringLiteral("orgRow"));
        const auto go = [self](const char *path) {
            return [self, path] {
                if (self)
                    screens::open(self, QString::fromLatin1(path));
            };
        };
        blocks << new ui::ListGroup(trKey("org.title"),
                                    {orgRow,
                                     item(trKey("billing.title"), trKey("billing.subtitle"), ui::Icon("credit_card"), Hue::violet, go("/billing")),
                                     item(trKey("members.title"), trKey("members.subtitle"), ui::Icon("people"), Hue::magenta, go("/members"))});
    }
    m_top->set(new ui::VCol(blocks, 16));
}

} // namespace qm
