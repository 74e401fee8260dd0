/*
 * Builds the sign-out row and the groups of web and legal links for whichever page asks for them.
 * The help, support and legal addresses are derived from Env::serviceHost, while the dashboard's
 * comes from links::webUrl. Taps start coroutines and detach them, since a tap handler cannot
 * await, and sign-out goes through a confirmation first.
 */
#include "features/shared/account_rows.h"
#include "core/async.h"
#include "core/auth/session.h"
#include "core/env.h"
#include "core/i18n.h"
#include "core/links.h"
#include "features/shared/texts.h"
#include "ui/feedback/dialogs.h"
#include "ui/icon.h"
#include "ui/layout/app_list_item.h"
#include <QPointer>
#include <QUrl>

namespace qm::account_rows {

namespace {

using screens::trText;
using ui::Text;

void openAccountLink(const QString &url) { async::detach(links::openWeb(url), QStringLiteral("more")); }

} // namespace

QString supportAddress() { return QStringLiteral("support@") + Env::serviceHost(); }
QString docsUrl() { return QStringLiteral("https://docs.") + Env::serviceHost() + QLatin1Char('/'); }
// The path must begin with a slash, as in "/privacy", because nothing is put between it and the
// host.
QString servicePage(const QString &path) { return QStringLiteral("https://") + Env::serviceHost() + path; }

QCoro::Task<> confirmSignOut(QWidget *context)
{
    const QString title = i18n::tr(QStringLiteral("auth.signOut"));
    const QString message = i18n::tr(QStringLiteral("auth.signOutConfirm"));
    // Declining ends the coroutine with the session untouched.
    const bool yes = co_await feedback::confirmDialog(context, title, message, title, true);
    if (yes)
        co_await session::signOut();
}

ui::AppListItem *signOutRow(QWidget *page)
{
    // The page is held through a QPointer because the row's callback does not keep it alive. Once
    // the page is gone a tap does nothing, so the dialog is not given a dangling context.
    auto *row = new ui::AppListItem({.title = ui::Text::tr(QStringLiteral("auth.signOut")),
                                     .icon = ui::Icon("logout"),
                                     .onTap =
                                         [self = QPointer<QWidget>(page)] {
                                             if (self)
                                                 async::detach(confirmSignOut(self), QStringLiteral("more"));
                                         },
                                     .chevron = false,
                                     .danger = true});
    row->setObjectName(QStringLiteral("signOut"));
    return row;
}

ui::ListGroup *webGroup()
{
    // Only the host is shown as the subtitle, without scheme or path; the tap opens the full
    // address.
    const QString dashboard = QUrl(links::webUrl(QStringLiteral("/"))).host();
    return new ui::ListGroup(trText("more.web"),
                             {ui::listRow(trText("more.openPanel"), Text(dashboard), ui::Icon("open_in_new"), Hue::blue,
                                          [] { openAccountLink(links::webUrl(QStringLiteral("/"))); }),
                              ui::listRow(trText("more.help"), trText("more.helpText"), ui::Icon("help_outline"), Hue::violet,
                                          [] { openAccountLink(docsUrl()); }),
                              ui::listRow(trText("more.support"), Text(supportAddress()), ui::Icon("mail_outline"), Hue::cyan, [] {
                                  // A mail address is not a web page, so it goes to openExternal
                                  // with the mailto scheme instead of through openAccountLink.
                                  async::detach(links::openExternal(QStringLiteral("mailto:") + supportAddress()), QStringLiteral("more"));
                              })});
}

ui::ListGroup *legalGroup()
{
    // These rows have no subtitle, and their addresses are put together at the tap, not when the
    // group is built.
    return new ui::ListGroup(trText("more.legal"),
                             {ui::listRow(trText("more.privacy"), std::nullopt, ui::Icon("shield"), Hue::neutral,
                                          [] { openAccountLink(servicePage(QStringLiteral("/privacy"))); }),
                              ui::listRow(trText("more.terms"), std::nullopt, ui::Icon("article"), Hue::neutral,
                                          [] { openAccountLink(servicePage(QStringLiteral("/terms"))); })});
}

} // namespace qm::account_rows
