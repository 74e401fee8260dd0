/*
 * Shows one audit issue with its affected URLs and runs the requests a writer can start from it.
 * The body is rebuilt from the issue document together with three members: m_canWrite, m_hasRepo
 * and m_running, so a change to one of them has to be followed by a rebuild. Watchers keep the
 * title and the repository flag in step with the providers. The requests are detached coroutines
 * that mark themselves in m_running, wait, and clear the mark if the page still exists.
 */
#include "features/sites/issue_detail.h"
#include "core/api/calls_site.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/i18n.h"
#include "core/links.h"
#include "features/shared/can_write.h"
#include "features/shared/screen_actions.h"
#include "features/sites/ignore_reason_dialog.h"
#include "ui/brand/brand_parts.h"
#include "ui/feedback/run_action.h"
#include "ui/feedback/toast.h"
#include "ui/icon.h"
#include "ui/layout/lazy_list.h"
#include "ui/layout/skeleton.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_link.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/icon_button.h"
#include "ui/primitives/rows.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QRegularExpression>

namespace qm::sites {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

// These are the values running() reports, and buildBody compares against them to pick the button
// shown as busy.
const QString kFix = QStringLiteral("fix");
const QString kIgnore = QStringLiteral("ignore");

// False while the site has no value yet, and for a repository that is absent or an empty string.
bool siteHasRepo(const state::AsyncValue<providers::SiteDoc> &site)
{
    if (!site.hasValue())
        return false;
    const auto repo = SiteDetail(site.value().site).integrations().repo();
    return repo && !repo->isEmpty();
}

// One affected URL: its path and detail, copy and open.
QWidget *urlRow(const QString &url, const std::optional<QString> &detail)
{
    QList<QWidget *> texts{(new AppText(urlPath(url), TextVariant::caption))->setMaxLines(2)};
    if (detail && !detail->isEmpty())
        texts << (new AppText(*detail, TextVariant::caption))->setMuted()->setMaxLines(2);
    auto *column = new ui::VCol(texts, 2);
    // The handlers hold their own copy of the URL, as the reference passed in need not outlast
    // this call.
    auto *copy = new ui::IconButton(ui::Icon("content_copy"), 16, &AppTheme::textMuted, Text::tr(QStringLiteral("common.copy")), [url] {
        QGuiApplication::clipboard()->setText(url);
        Toast::info(i18n::tr(QStringLiteral("common.copied")));
    });
    auto *open = new ui::IconButton(ui::Icon("open_in_new"), 16, &AppTheme::primary, Text::tr(QStringLiteral("common.openWeb")),
                                    [url] { async::detach(links::openWeb(url), QStringLiteral("sites")); });
    auto *row = new ui::HRow({column, copy, open}, 4, ui::CrossAxis::center);
    row->setFill(column);
    row->setContentsMargins(16, 10, 8, 10);
    return row;
}

} // namespace

QString urlPath(const QString &url)
{
    static const QRegularExpression origin(QStringLiteral("^https?://[^/]+"));
    QString path = url;
    const auto m = origin.match(path);
    if (m.hasMatch())
        path.remove(m.capturedStart(), m.capturedLength());
    return path.isEmpty() ? QStringLiteral("/") : path;
}

QString issueWebPath(const QString &siteId, const QString &code)
{
    return QStringLiteral("/audit?site=") + siteId + QStringLiteral("&code=") + code;
}

// The refresh callback copies both values into its argument before the members take them over by
// move, since the base class is initialised first. The constructor's body must read m_siteId and
// m_code, because the parameters have been moved from by then.
IssueDetailPage::IssueDetailPage(QString siteId, QString code, QWidget *parent)
    : ui::AppScreen({.title = Text::tr(QStringLiteral("issues.title")),
                     .onRefresh = [arg = providers::IssueArg{code, siteId}] { screens::startRefresh(providers::issueProvider(arg)); }},
                    {}, parent),
      m_siteId(std::move(siteId)),
      m_code(std::move(code))
{
    const providers::IssueArg arg{m_code, m_siteId};
    auto *watcher = new state::Watcher(this);
    screens::followCanWrite(*watcher, m_canWrite, [this] { m_body->rebuild(); });
    m_body = new screens::CellBody<providers::Map>(
        providers::issueProvider(arg), [this](const providers::Map &issue) { return buildBody(issue); },
        [] { return new ui::SkeletonList(4, 90); });
    addChild(m_body);

    // Without a value the title is left alone, so it does not fall back to the generic one while
    // the issue is loading or has failed.
    watcher->watch(providers::issueProvider(arg), [this](const state::AsyncValue<providers::Map> &v) {
        if (v.hasValue())
            titleText()->setText(models::js(v.value(), QStringLiteral("title")));
    });
    // The site is watched only for its repository. Comparing with the last flag avoids rebuilding
    // the body for other changes to the site document.
    watcher->watch(providers::siteProvider(m_siteId), [this](const state::AsyncValue<providers::SiteDoc> &v) {
        const bool repo = siteHasRepo(v);
        if (repo == m_hasRepo)
            return;
        m_hasRepo = repo;
        m_body->rebuild();
    });
}

// Builds the whole column anew on each call, apart from the URL list, which is kept through
// m_urls. The widgets hold no state of their own that matters here; what has to survive a rebuild
// lives in the page's members.
QWidget *IssueDetailPage::buildBody(const providers::Map &issue)
{
    const IssueDetail detail(issue);
    QList<QWidget *> parts;

    auto *code = (new AppText(m_code, TextVariant::caption))->setMuted()->setMaxLines(1);
    auto *badges = new ui::HRow(
        {new ui::SeverityBadge(models::js(issue, QStringLiteral("severity"))),
         new ui::AppBadge(Text::tr(QStringLiteral("issues.count"), {{QStringLiteral("count"), detail.count()}}), Tone::neutral), code},
        8, ui::CrossAxis::center);
    badges->setFill(code);
    QList<QWidget *> header{badges, new AppText(models::js(issue, QStringLiteral("title")), TextVariant::heading)};
    if (!detail.hint().isEmpty())
        header << (new AppText(detail.hint(), TextVariant::body))->setMuted();
    parts << ui::GlassCard::column(header);

    if (m_canWrite) {
        // The local fix opens its own page and needs no repository, so it is offered to every
        // writer. The service's fix below depends on m_hasRepo.
        auto *local = new ui::AppButton(Text::tr(QStringLiteral("fix.cta")), ui::ButtonVariant::accent, ui::ButtonSize::md,
                                        [this] { screens::open(this, Routes::fix(m_siteId, m_code)); });
        local->setIcon(ui::Icon("auto_fix_high"))->setExpand(true);
        parts << local;

        QList<QWidget *> buttons;
        if (m_hasRepo) {
            auto *autoFix = new ui::AppButton(Text::tr(QStringLiteral("issues.autoFix")), ui::ButtonVariant::accent, ui::ButtonSize::md,
                                              [this] { async::detach(fix(), QStringLiteral("sites")); });
            // The button is a new object after each rebuild, so its busy state is derived from
            // m_running each time.
            autoFix->setIcon(ui::Icon("merge_type"))->setExpand(true)->setBusy(m_running == kFix);
            buttons << autoFix;
        }
        auto *ignoreAll = new ui::AppButton(Text::tr(QStringLiteral("issues.ignoreAll")), ui::ButtonVariant::secondary, ui::ButtonSize::md,
                                            [this] { async::detach(confirmIgnoreAll(), QStringLiteral("sites")); });
        ignoreAll->setIcon(ui::Icon("visibility_off"))->setExpand(true)->setBusy(m_running == kIgnore);
        buttons << ignoreAll;
        auto *row = new ui::HRow(buttons, 8, ui::CrossAxis::center);
        for (QWidget *b : buttons)
            row->setFill(b);
        parts << row;
    }
    // Outside the writers' branch, so the note appears for readers too, and also until the site
    // document has arrived.
    if (!m_hasRepo)
        parts << (new AppText(Text::tr(QStringLiteral("issues.autoFixNeedsRepo")), TextVariant::caption))->setMuted();

    const QList<QJsonObject> urls = detail.urls();
    parts << new AppText(Text::tr(QStringLiteral("issues.urls"), {{QStringLiteral("count"), qlonglong(urls.size())}}),
                         TextVariant::heading);
    auto *card = new ui::GlassCard;
    card->setPadded(false)->setHue(Hue::cyan);
    if (urls.isEmpty()) {
        auto *none = new ui::VCol({(new AppText(QStringLiteral("—"), TextVariant::body))->setMuted()}, 0);
        none->setContentsMargins(16, 16, 16, 16);
        card->setChild(none);
    } else {
        ui::LazyList::Rows rows;
        rows.count = int(urls.size());
        // Takes the list by value because the rows are built on demand, after this function and
        // its locals are gone.
        rows.build = [urls](int i) {
            return urlRow(models::js(urls[i], QStringLiteral("url")), models::jsn(urls[i], QStringLiteral("detail")));
        };
        // m_urls is a guarded pointer that lives across rebuilds, which lets the same list be
        // handed to the new card when a flag or the issue changes.
        card->setChild(ui::LazyList::keep(m_urls, {.dividerIndent = 0, .estimatedRowHeight = 56}, std::move(rows)));
    }
    parts << card;

    if (const qsizetype ignored = detail.ignored().size(); ignored > 0)
        parts << (new AppText(Text::tr(QStringLiteral("issues.ignoredCount"), {{QStringLiteral("count"), qlonglong(ignored)}}),
                              TextVariant::caption))
                     ->setMuted();
    parts << new ui::HRow({ui::webLink(issueWebPath(m_siteId, m_code))}, 0);
    return new ui::VCol(parts, 16);
}

// The one place that changes m_running, so that the buttons follow it at once.
void IssueDetailPage::setRunning(std::optional<QString> running)
{
    m_running = std::move(running);
    m_body->rebuild();
}

QCoro::Task<> IssueDetailPage::fix()
{
    // The page can be closed while the request runs. The guarded pointer turns null then, and the
    // action works on its own copies of the site and code, so the request does not need the page.
    QPointer self(this);
    const QString siteId = m_siteId;
    const QString code = m_code;
    setRunning(kFix);
    // Built outside the co_await: g++ 12 destroys converted temporaries there twice.
    const std::function action = [siteId, code] { return api::requestFix(siteId, code); };
    const std::optional<QString> done = i18n::tr(QStringLiteral("issues.fixQueued"));
    // The request only queues the fix, so nothing is invalidated afterwards, unlike in ignore().
    co_await feedback::runAction(action, done);
    if (self)
        self->setRunning(std::nullopt);
}

QCoro::Task<> IssueDetailPage::confirmIgnoreAll()
{
    QPointer self(this);
    const std::optional<QString> reason = co_await ignoreReasonDialog(this);
    // The page may have gone while the question was open, so both an answer and a living page are
    // needed before the request starts.
    if (reason && self)
        co_await self->ignore(*reason);
}

// The reason is taken by value: a coroutine keeps its parameters across the waits, whereas a
// reference could outlive the caller's string.
QCoro::Task<> IssueDetailPage::ignore(QString reason)
{
    QPointer self(this);
    const QString siteId = m_siteId;
    const QString code = m_code;
    setRunning(kIgnore);
    const std::function action = [siteId, code, reason] { return api::ignoreIssue(siteId, code, reason); };
    const std::optional<QString> done = i18n::tr(QStringLiteral("issues.ignored"));
    const bool ok = co_await feedback::runAction(action, done);
    // Runs even if the page has been closed, since other screens may show the same site; hence the
    // local copies in place of members. After a failure the cached issue and site are left as they
    // are.
    if (ok) {
        providers::appContainer->invalidate(providers::issueProvider(providers::IssueArg{code, siteId}));
        Invalidations::invalidateSite(siteId);
    }
    if (self)
        self->setRunning(std::nullopt);
}

} // namespace qm::sites
