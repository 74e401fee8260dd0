/*
 * Builds the settings page as one column of row groups and builds it anew when the account, theme
 * mode, language or update check changes. The four watches ignore the value they are handed;
 * rebuild reads all four from the provider container, so the groups are drawn from one moment's
 * state. A row that changes a value, such as the theme, sets a provider, and the change comes back
 * through a watch rather than by editing the row. No row is kept between rebuilds, so state that
 * must last belongs in a provider.
 */
#include "features/settings/settings_screen.h"
#include "core/api/models.h"
#include "core/app_cells.h"
#include "core/app_version.h"
#include "core/async.h"
#include "core/auth/store.h"
#include "core/i18n.h"
#include "core/state/watcher.h"
#include "desktop/update_card.h"
#include "desktop/updater.h"
#include "features/shared/account_rows.h"
#include "features/shared/screen_actions.h"
#include "features/shared/session_pills.h"
#include "features/shared/texts.h"
#include "ui/brand/pills.h"
#include "ui/feedback/toast.h"
#include "ui/focus_ring.h"
#include "ui/layout/app_list_item.h"
#include "ui/layout/slot.h"
#include "ui/primitives/app_link.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/rows.h"
#include <QKeyEvent>
#include <QMouseEvent>

namespace qm {

namespace {

using ui::Text;

using screens::trText;

// Finds the flag and name for a language code by searching the known locales in order. A code that
// is not among them gives an empty string, which leaves the language row's subtitle blank.
QString languageLabel(const QString &code)
{
    for (const AppLocale &l : i18n::locales())
        if (l.code == code)
            return l.flag + QLatin1Char(' ') + l.name;
    return {};
}

// The account's rows: profile, e-mail (to its verification while unverified), password,
// sessions.
ui::ListGroup *accountGroup(QWidget *ctx, const MeUser &user)
{
    auto *account = new ui::ListGroup(trText("settings.account"), {});
    account->addRow(ui::listRow(trText("settings.profile"), Text(user.name().value_or(QString())), ui::Icon("person"), Hue::cyan,
                                [ctx] { screens::open(ctx, QStringLiteral("/settings/profile")); }));
    // Copied out because the row's lambdas run after this function has returned, when the caller's
    // user, a local of rebuild, no longer exists.
    const bool verified = user.emailVerified();
    const QString email = user.email();
    account->addRow(ui::listRow(trText("settings.email"), Text::of([email, verified] {
                                    return verified ? email : email + QStringLiteral(" · ") + i18n::tr(QStringLiteral("verify.unverified"));
                                }),
                                ui::Icon("mail"), Hue::violet, [ctx, verified] {
                                    screens::open(ctx, verified ? QStringLiteral("/settings/email") : QStringLiteral("/verify-email"));
                                }));
    // hasPassword only picks the subtitle; the row opens the same page either way.
    account->addRow(ui::listRow(trText("settings.password"), trText(user.hasPassword() ? "settings.passwordSet" : "settings.passwordNone"),
                                ui::Icon("lock"), Hue::warning, [ctx] { screens::open(ctx, QStringLiteral("/settings/password")); }));
    account->addRow(ui::listRow(trText("settings.sessions"), trText("settings.sessionsText"), ui::Icon("smartphone"), Hue::lime,
                                [ctx] { screens::open(ctx, QStringLiteral("/settings/sessions")); }));

    return account;
}

// The language and mode are fixed into the rows when they are built. A later change reaches them
// when rebuild calls this again with the new values.
ui::ListGroup *preferencesGroup(QWidget *ctx, const QString &lang, AppThemeMode mode)
{
    auto *prefs = new ui::ListGroup(trText("settings.preferences"), {});
    prefs->addRow(ui::listRow(trText("settings.push"), trText("settings.pushText"), ui::Icon("notifications"), Hue::magenta,
                              [ctx] { screens::open(ctx, QStringLiteral("/settings/push")); }));
    // The language sheet is a coroutine and a tap handler cannot await it, so it is detached.
    // tellServiceLanguage goes along as its callback.
    prefs->addRow(ui::listRow(trText("settings.language"), Text(languageLabel(lang)), ui::Icon("translate"), Hue::blue, [ctx] {
        async::detach(ui::brand::showLanguageSheet(ctx, &screens::tellServiceLanguage), QStringLiteral("settings"));
    }));
    {
        // The tap steps on from the mode the row was built with. Built for dark, it sets light;
        // the theme watch then rebuilds the page, and the new row holds light and would set
        // system.
        ui::AppListItem::Options o{
            .title = trText("settings.themeTitle"),
            .subtitle = Text::tr(QStringLiteral("settings.theme.") + theme::modeName(mode)),
            .icon = ui::Icon("contrast"),
            .hue = Hue::violet,
            .trailing = (new ui::AppText(trText("settings.change"), ui::TextVariant::caption))
                            ->setColor(&AppTheme::primary)
                            ->setWeight(ui::TextWeight::semibold),
            .onTap =
                [mode] { providers::appContainer->notifier(theme::themeModeProvider).controller().set(settings::nextThemeMode(mode)); },
            .chevron = false};
        prefs->addRow(new ui::AppListItem(o));
    }

    return prefs;
}

// The program's version, whether an update is ready, and its release notes.
ui::ListGroup *appGroup(QWidget *ctx, const QString &version, const std::optional<DesktopRelease> &release, std::function<void()> onCheck)
{
    auto *app = new ui::ListGroup(trText("releases.app"), {});
    {
        // The row itself has no tap action; the check runs from the link at its trailing side. A
        // release that is present means an update is ready and its version fills the subtitle,
        // while none gives the up-to-date text.
        ui::AppListItem::Options o{
            .title = QStringLiteral("Quillmor ") + version,
            .subtitle = release ? trText("releases.updateReady", {{QStringLiteral("v"), release->version}}) : trText("releases.upToDate"),
            .icon = ui::Icon("system_update"),
            .hue = Hue::cyan,
            .trailing = new ui::AppLink({.text = trText("releases.check"), .onTap = onCheck, .variant = ui::LinkVariant::caption}),
            .chevron = false};
        app->addRow(new ui::AppListItem(o));
    }
    app->addRow(ui::listRow(trText("releases.title"), trText("releases.subtitle"), ui::Icon("history"), Hue::lime,
                            [ctx] { screens::open(ctx, QStringLiteral("/settings/releases")); }));

    return app;
}

// This group only leads to the deletion page; tapping the row deletes nothing by itself.
ui::ListGroup *dangerGroup(QWidget *ctx)
{
    auto *danger = new ui::ListGroup(trText("settings.danger"), {});
    {
        ui::AppListItem::Options o{.title = trText("deleteAccount.title"),
                                   .subtitle = trText("deleteAccount.subtitle"),
                                   .icon = ui::Icon("delete"),
                                   .iconColor = &AppTheme::danger,
                                   .onTap = [ctx] { screens::open(ctx, QStringLiteral("/settings/delete-account")); },
                                   .danger = true};
        danger->addRow(new ui::AppListItem(o));
    }
    return danger;
}

} // namespace

namespace settings {
AppThemeMode nextThemeMode(AppThemeMode mode)
{
    switch (mode) {
    case AppThemeMode::dark: return AppThemeMode::light;
    case AppThemeMode::light: return AppThemeMode::system;
    case AppThemeMode::system: return AppThemeMode::dark;
    }
    // Each named mode returns inside the switch, so this is reached only by a value outside the
    // enum.
    return AppThemeMode::dark;
}
} // namespace settings

SettingsScreen::SettingsScreen(QWidget *parent) : ui::AppScreen({.title = trText("settings.title")}, {}, parent)
{
    // The slot is made before the watches because rebuild, which they call, fills it. The
    // constructor does not call rebuild itself, so the page's content depends on those callbacks.
    m_body = new ui::Slot;
    addChild(m_body);
    auto *watcher = new state::Watcher(this);
    watcher->watch(store::authProvider, [this](const state::AsyncValue<AuthState> &) { rebuild(); });
    watcher->watch(theme::themeModeProvider, [this](const state::AsyncValue<AppThemeMode> &) { rebuild(); });
    watcher->watch(i18n::localeProvider, [this](const state::AsyncValue<QString> &) { rebuild(); });
    watcher->watch(updater::updateProvider, [this](const state::AsyncValue<std::optional<DesktopRelease>> &) { rebuild(); });
}

void SettingsScreen::checkForUpdate()
{
    // The toast does not wait for the check. Its outcome arrives through the watch on
    // updateProvider, which rebuilds the page with the new subtitle and, when a release was found,
    // the update card.
    providers::appContainer->invalidate(updater::updateProvider);
    providers::appContainer->invalidate(updater::releasesProvider);
    Toast::info(i18n::tr(QStringLiteral("releases.checking")));
}

void SettingsScreen::rebuild()
{
    auto &c = *providers::appContainer;
    // Each read has a fallback so that the page can be drawn before a value exists: the initial
    // auth state with an empty user object, dark mode, the current language and no release.
    // Without a release the app row says up to date and no update card is added.
    const AuthState auth = c.read(store::authProvider).valueOr(AuthState::initial());
    const MeUser user(auth.user.value_or(QJsonObject()));
    const AppThemeMode mode = c.read(theme::themeModeProvider).valueOr(AppThemeMode::dark);
    const QString lang = c.read(i18n::localeProvider).valueOr(I18n::current());
    const std::optional<DesktopRelease> release = c.read(updater::updateProvider).valueOr(std::nullopt);
    const QString version = main::appVersion();

    QList<QWidget *> parts{accountGroup(this, user), preferencesGroup(this, lang, mode),
                           appGroup(this, version, release, [this] { checkForUpdate(); })};
    if (release)
        parts << new UpdateCard(QMargins());

    // The More tab is not there on the desktop: its web and legal pages stand here too.
    parts << account_rows::webGroup() << account_rows::legalGroup();
    parts << dangerGroup(this);
    // Sign-out, as on the More tab.
    parts << new ui::ListGroup(std::nullopt, {account_rows::signOutRow(this)});
    parts << (new ui::AppText(trText("settings.version", {{QStringLiteral("version"), version}}), ui::TextVariant::caption))
                 ->setMuted()
                 ->setAlign(Qt::AlignHCenter);
    // The slot stays the page's child throughout; only its content is exchanged, as a whole.
    m_body->set(new ui::VCol(parts, 16));
}

} // namespace qm
