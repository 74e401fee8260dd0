/*
 * Shows one site by rebuilding its body from the site provider's value, while the page itself
 * keeps what must outlast a rebuild: the busy state, the write right and the source-folder card.
 * The crawl and share actions start from callbacks given to the body and run as detached
 * coroutines. A crawl marks the page busy, sends the request, invalidates the site on success and
 * then clears the mark.
 */
#include "features/sites/site_detail_screen.h"
#include "core/api/calls_site.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/i18n.h"
#include "core/state/watcher.h"
#include "features/shared/can_write.h"
#include "features/shared/screen_actions.h"
#include "features/shared/site_share.h"
#include "features/sites/site_body.h"
#include "features/sites/source_folder_card.h"
#include "ui/feedback/run_action.h"
#include "ui/feedback/toast.h"
#include "ui/layout/skeleton.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"

namespace qm {

namespace {

const QString kCrawl = QStringLiteral("crawl");

} // namespace

SiteDetailScreen::SiteDetailScreen(QString id, QWidget *parent)
    : ui::AppScreen({.title = ui::Text(QString()), // the bar with its back button is there before the site loads
                     .onRefresh = [id] { screens::startRefresh(providers::siteProvider(id)); }},
                    {}, parent),
      m_id(std::move(id))
{
    auto *watcher = new state::Watcher(this);
    screens::followCanWrite(*watcher, m_canWrite, [this] { m_body->rebuild(); });
    m_body = new screens::CellBody<providers::SiteDoc>(
        providers::siteProvider(m_id), [this](const providers::SiteDoc &site) { return buildBody(site); },
        [] { return new ui::SkeletonList(5, 110); });
    addChild(m_body);

    // The title changes only when a value is there, so it stays as it was while loading or after a
    // failure.
    watcher->watch(providers::siteProvider(m_id), [this](const state::AsyncValue<providers::SiteDoc> &v) {
        if (v.hasValue())
            titleText()->setText(SiteListItem(v.value().site).name());
    });
    // Loaded ahead, so that sharing finds the reports.
    watcher->watch(providers::reportsProvider, [](const state::AsyncValue<providers::Maps> &) {});
}

QWidget *SiteDetailScreen::buildBody(const providers::SiteDoc &site)
{
    // Made on the first build and reused afterwards; the QPointer turns null if the card is
    // destroyed, and then a new one is made.
    if (!m_folder)
        m_folder = new sites::SourceFolderCard(m_id);
    sites::SiteBodyInput in;
    in.site = site.site;
    in.issues = site.issues;
    in.siteId = m_id;
    // Handed over on each build, so a button created while a crawl request runs starts out busy.
    in.busy = m_busy;
    in.canWrite = m_canWrite;
    in.onCrawl = [this] { async::detach(crawl(), QStringLiteral("sites")); };
    in.onShare = [this] { async::detach(share(), QStringLiteral("sites")); };
    in.folderCard = m_folder;
    const sites::SiteBody body = sites::buildSiteBody(in);
    // Each rebuild brings a new button, or null without the write right, so setBusy must be
    // pointed at the current one.
    m_crawlButton = body.crawlButton;
    return body.view;
}

void SiteDetailScreen::setBusy(std::optional<QString> busy)
{
    m_busy = std::move(busy);
    // An empty optional never equals kCrawl, so clearing the state also clears the button.
    if (m_crawlButton)
        m_crawlButton->setBusy(m_busy == kCrawl);
}

QCoro::Task<> SiteDetailScreen::crawl()
{
    // The page may be closed while the request runs. The id is copied and the page is reached
    // through this pointer, so the invalidation still happens and only the busy reset is skipped.
    QPointer self(this);
    const QString id = m_id;
    setBusy(kCrawl);
    // By reference: a lambda that copies inside co_await is destroyed twice by g++ 12.
    const std::function action = [&id] { return api::requestCrawl(id); };
    const bool ok = co_await feedback::runAction(action, i18n::tr(QStringLiteral("sites.crawlQueued")));
    // The refetched site shows its running crawl, which starts the 10 s refetch.
    if (ok)
        Invalidations::invalidateSite(id);
    if (self)
        self->setBusy(std::nullopt);
}

QCoro::Task<> SiteDetailScreen::share()
{
    // Copied before the first wait; nothing after it touches the page's members.
    const QString id = m_id;
    providers::Maps reports;
    try {
        // Pressed before the reports are in: their answer is waited for, not taken as none.
        reports = co_await providers::appContainer->future(providers::reportsProvider);
    } catch (...) {
        Toast::error(client::errorMessage(std::current_exception()));
        co_return;
    }
    const auto report = site_share::reportToShare(reports, id);
    if (!report) {
        Toast::info(i18n::tr(QStringLiteral("reports.none")));
        co_return;
    }
    co_await site_share::shareThroughPlatform(site_share::shareText(*report));
}

} // namespace qm
