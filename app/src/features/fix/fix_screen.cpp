/*
 * Takes one issue through setup, running, review and done. The state lives in plain members: each
 * handler changes it first and then calls render(), which refills the slots from it. The diff
 * cards are the exception, as setDiff() fills their slot and render() just shows or hides it. The
 * long operations are coroutines that hold a QPointer to the page and test it after waiting,
 * before they touch a member, since the page can be deleted meanwhile.
 */
#include "features/fix/fix_screen.h"
#include "core/api/calls_site.h"
#include "core/api/client.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/auth/session.h"
#include "core/auth/store.h"
#include "core/i18n.h"
#include "desktop/cli_bridge.h"
#include "features/fix/diff_card.h"
#include "features/fix/fix_text.h"
#include "features/fix/push_box.h"
#include "features/shared/can_write.h"
#include "features/shared/local_folder.h"
#include "features/shared/texts.h"
#include "ui/brand/brand_parts.h"
#include "ui/feedback/toast.h"
#include "ui/icon.h"
#include "ui/layout/skeleton.h"
#include "ui/layout/slot.h"
#include "ui/layout/spinner.h"
#include "ui/markdown/markdown_text.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include <QJsonArray>

namespace qm {

namespace {

using ui::AppButton;
using ui::AppText;
using ui::ButtonSize;
using ui::ButtonVariant;
using ui::Text;
using ui::TextVariant;

const QString kFixArea = QStringLiteral("fix");
// m_steps keeps the whole run; runCard() shows at most this many of its last entries.
constexpr int kShownSteps = 12;

using screens::trText;

AppText *muted(Text text, qreal size = 13) { return (new AppText(std::move(text), TextVariant::body))->setMuted()->setSize(size); }

// Asks the service to crawl the site again after a pushed fix; the answer changes nothing.
QCoro::Task<> recrawlAfterPush(QString siteId)
{
    // This runs detached after a push that already succeeded, so a failed request ends here and
    // does not count as a failure of the fix.
    try {
        co_await api::requestCrawl(siteId);
    } catch (...) {
    }
}

// Copies the value out of an async state, or gives nullopt when it holds none, so callers test one
// optional.
template <class T>
std::optional<T> valueOf(const state::AsyncValue<T> &v)
{
    return v.hasValue() ? std::optional<T>(v.value()) : std::nullopt;
}

} // namespace

// Builds the slots once, in page order; later changes swap what a slot holds. Members are
// initialized in declaration order, so m_linked must stay declared after m_id, which it reads.
FixScreen::FixScreen(QString id, QString code, QWidget *parent)
    : ui::AppScreen({.title = Text::tr(QStringLiteral("fix.title"))}, {}, parent),
      m_id(std::move(id)),
      m_code(std::move(code)),
      m_linked(new screens::LinkedFolder(m_id, QStringLiteral("fix.folderTitle"), this))
{
    // The key takes the issue code first and the site id second, the reverse of the constructor's
    // parameters. Both are strings, so a swap would still compile.
    const providers::IssueArg arg{m_code, m_id};
    m_issueBody = new screens::CellBody<providers::Map>(
        providers::issueProvider(arg), [this](const providers::Map &issue) { return issueCard(issue); },
        [] { return new ui::SkeletonList(1, 120); });
    m_missing = new ui::Slot;
    m_setup = new ui::Slot;
    m_running = new ui::Slot;
    m_review = new ui::Slot;
    m_actions = new ui::Slot;
    m_againSlot = new ui::Slot;
    addChild(m_issueBody);
    addChild(m_missing);
    addChild(m_setup);
    addChild(m_running);
    addChild(m_review);
    addChild(m_actions);
    addChild(m_againSlot);

    // The folder row and the start buttons depend on the folder and its git state, so both must be
    // redrawn when either changes.
    connect(m_linked, &screens::LinkedFolder::changed, this, &FixScreen::render);
    auto *watcher = new state::Watcher(this);
    // The start buttons and the review follow whether the issue has loaded.
    watcher->watch(providers::issueProvider(arg), [this](const state::AsyncValue<providers::Map> &) { render(); });
    // issueCard() reads the site on its own, outside the issue provider. Without this rebuild, a
    // site that loads after the issue would leave the card without its domain line.
    watcher->watch(providers::siteProvider(m_id), [this](const state::AsyncValue<providers::SiteDoc> &) { m_issueBody->rebuild(); });
    render();

    // Asked afresh on each visit: the user may have installed the agent meanwhile.
    const auto probe = [](QPointer<FixScreen> self) -> QCoro::Task<> {
        // The lambda captures nothing and takes the page as a parameter: parameters are copied
        // into the coroutine's frame, while captures would stay in the lambda object, which is
        // gone once the constructor returns.
        const bool available = co_await CliBridge::claudeAvailable(true);
        if (!self)
            co_return;
        self->m_available = available;
        self->render();
        co_await self->check();
    };
    async::detach(probe(QPointer(this)), kFixArea);
}

// m_run is empty unless a run is under way, as start() resets it when the events end. A start()
// still waiting finds its QPointer null when it wakes and returns.
FixScreen::~FixScreen()
{
    // Ends this page's agent only; a run of the assistant goes on.
    if (m_run)
        m_run->cancel();
}

// Read from the container on each call, not stored here; nullopt while the issue has no value.
std::optional<providers::Map> FixScreen::issue() const
{
    return valueOf(providers::appContainer->read(providers::issueProvider(providers::IssueArg{m_code, m_id})));
}

std::optional<providers::Map> FixScreen::site() const
{
    const auto doc = valueOf(providers::appContainer->read(providers::siteProvider(m_id)));
    return doc ? std::optional(doc->site) : std::nullopt;
}

QString FixScreen::gitLine() const { return m_linked->statusText(); }

fix::PushBox *FixScreen::pushBox() const { return m_pushBox; }

// Looked up in the slot's widget tree rather than kept in a list, so no pointer to a card that
// setDiff() replaced is left behind.
QList<fix::DiffCard *> FixScreen::diffCards() const
{
    return m_review->view() ? m_review->view()->findChildren<fix::DiffCard *>() : QList<fix::DiffCard *>();
}

// A code run inspects the tree, sends the prompt, consumes events until the stream ends, and then
// reads the diff. A tools run has no folder, so it skips the inspection and the diff.
QCoro::Task<> FixScreen::start(bool codeRun)
{
    QPointer self(this);
    const std::optional<providers::Map> issue = this->issue();
    // Keeps a double click from starting two agents. The guard has no gap: no co_await lies
    // between clearing m_starting and setting Phase::running.
    if (!issue || m_phase == Phase::running || m_starting)
        co_return;
    // These values are taken before the first co_await and stay fixed for the whole run. From here
    // on an empty folder marks a tools run.
    const std::optional<providers::Map> site = this->site();
    const QString orgId = providers::appContainer->read(store::orgIdProvider).valueOr(QString());
    const bool write = screens::canWrite();
    const std::optional<QString> folder = codeRun ? m_linked->folder() : std::nullopt;
    if (codeRun && !folder)
        co_return;

    if (folder) {
        // The tree as it is now, not as it was when the page last looked: a stopped run or
        // the user's own edits may have left changes that a discard would wipe.
        m_starting = true;
        render();
        const GitState now = co_await ProjectFix::inspect(*folder);
        if (!self)
            co_return;
        self->m_starting = false;
        self->m_linked->setGitState(now);
        // The folder can still be changed or unlinked while inspect() runs, so the run goes on
        // only if the tree is ready and the folder is the one inspected. Otherwise the phase stays
        // as it was.
        if (!screens::gitReady(now) || self->m_linked->folder() != folder) {
            self->render();
            co_return;
        }
    }

    // The last run's results are cleared before render(), or the new run card would show old steps
    // and an old answer. m_push is left alone and carries over from run to run.
    m_phase = Phase::running;
    m_reviewed = false;
    m_steps.clear();
    m_answer.clear();
    m_error.reset();
    setDiff({});
    // Stored before the device name is awaited, so the stop button that render() draws already has
    // a handle to cancel.
    const CancelHandle handle;
    m_run = handle;
    render();

    const QString device = co_await session::deviceName();
    if (!self)
        co_return;
    const QString prompt = fix::prompt(*issue, site, m_id, codeRun);
    const QString language = CliBridge::languageName(I18n::current());
    try {
        auto events = CliBridge::runClaude(device, language, orgId, prompt, write, folder, handle);
        for (auto it = co_await events.begin(); it != events.end(); co_await ++it) {
            // Leaving the page dropped the run; the generator ends its agent as it goes.
            if (!self)
                co_return;
            self->onEvent(*it);
        }
    } catch (...) {
        if (!self)
            co_return;
        // The error becomes a line on the run card. The code below still runs, so a failure also
        // leaves the running phase.
        self->m_error = client::errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    self->m_run.reset();

    // A code run that reported an error gets no diff and so no review; the inspection below still
    // reads the tree it left.
    if (folder && !self->m_error) {
        // Stays nullopt when git fails, which is different from an empty list, where the run
        // changed nothing.
        std::optional<QList<FileDiff>> diff;
        try {
            diff = co_await ProjectFix::diff(*folder, fix::DiffCard::kMaxLines);
        } catch (const GitRunError &e) {
            if (self)
                self->m_error = e.text();
        }
        if (!self)
            co_return;
        if (diff)
            self->setDiff(*diff);
    }
    // What the run left behind shows at once, also after a stop or a failure. Inspected
    // before the review shows, so a discard never meets git still reading the tree.
    co_await self->check();
    if (!self)
        co_return;
    // One changed file is enough for review. An empty diff goes straight to done, which covers a
    // tools run and a failed run too.
    self->m_reviewed = !self->m_diff.isEmpty();
    self->m_phase = self->m_reviewed ? Phase::review : Phase::done;
    self->render();
}

// Folds one agent event into the state: steps add up, while a later answer or error replaces the
// earlier one. start() reads m_error afterwards to decide on the diff. Other event types return
// before render() and cause no redraw.
void FixScreen::onEvent(const QJsonObject &event)
{
    const QString type = models::js(event, QStringLiteral("type"));
    if (type == QLatin1String("step")) {
        for (const QJsonValue &tool : event.value(QStringLiteral("tools")).toArray())
            m_steps << tool.toString();
    } else if (type == QLatin1String("done")) {
        m_answer = models::js(event, QStringLiteral("text"));
    } else if (type == QLatin1String("error")) {
        m_error = models::js(event, QStringLiteral("message"));
    } else {
        return;
    }
    render();
}

// Asks for the end and changes no state: the phase stays running until start() sees the event
// stream finish.
void FixScreen::stop()
{
    if (m_run)
        m_run->cancel();
}

// Commits the reviewed change and pushes it if wanted. commitAndPush() can report trouble as a
// returned text or as a GitRunError; both end up in `failure`, which leaves the page in review
// with its diff for another try.
QCoro::Task<> FixScreen::apply()
{
    QPointer self(this);
    const std::optional<providers::Map> issue = this->issue();
    if (!issue || !folder() || m_applying)
        co_return;
    // A copy, since folder() returns a reference into m_linked and the path must last across the
    // co_await. The local hides the method even in its own initializer, hence this->.
    const QString folder = *this->folder();
    const QString message = fix::commitMessage(IssueGroup(*issue).title());
    // m_push starts as true even for a tree without a remote, so true with no remote still gives a
    // plain commit. reviewActions() picks the button's label by the same test, and the two must
    // agree.
    const bool push = m_push && gitState() && gitState()->hasRemote;
    // Shuts out a second apply and a discard while git works, as both test it. It is cleared on
    // success and on failure, or the buttons would stay blocked.
    m_applying = true;
    render();

    std::optional<QString> failure;
    try {
        failure = co_await ProjectFix::commitAndPush(folder, message, push);
    } catch (const GitRunError &e) {
        failure = e.text();
    }
    if (!self)
        co_return;
    self->m_applying = false;
    if (failure) {
        Toast::error(i18n::tr(QStringLiteral("fix.applyFailed"), {{QStringLiteral("detail"), *failure}}));
        self->render();
        co_return;
    }
    if (push) {
        // The recrawl has its own copy of the site id and does not use the page, so it may outlive
        // it.
        async::detach(recrawlAfterPush(self->m_id), kFixArea);
        Toast::success(i18n::tr(QStringLiteral("fix.pushed")));
    } else {
        Toast::success(i18n::tr(QStringLiteral("fix.committed")));
    }
    // The diff is emptied because the change is now in a commit. The closing check() renews the
    // git state that the next setup card and code run depend on.
    self->m_phase = Phase::done;
    self->setDiff({});
    self->render();
    co_await self->check();
}

// Follows the same path as apply() under the same m_applying guard, and likewise leaves the review
// only on success.
QCoro::Task<> FixScreen::discard()
{
    QPointer self(this);
    if (!folder() || m_applying)
        co_return;
    const QString folder = *this->folder();
    m_applying = true;
    render();
    std::exception_ptr failure;
    try {
        co_await ProjectFix::discard(folder);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    self->m_applying = false;
    if (failure) {
        // Git could not run at all: nothing was thrown away, so the review stays.
        Toast::error(client::errorMessage(failure));
        self->render();
        co_return;
    }
    self->m_phase = Phase::done;
    self->setDiff({});
    Toast::info(i18n::tr(QStringLiteral("fix.discarded")));
    self->render();
    co_await self->check();
}

// A PushBox cannot change its own state, so render() builds a new one; the box and the apply
// button's label both follow m_push.
void FixScreen::setPush(bool push)
{
    m_push = push;
    render();
}

// Acts in done alone, so it cannot drop a run or a change still in review. Steps, answer and error
// stay until start() clears them, but setup does not show them.
void FixScreen::again()
{
    if (m_phase != Phase::done)
        return;
    m_phase = Phase::setup;
    render();
}

// Changes m_diff and the review slot together, so an empty list means an empty slot. It does not
// redraw the page: the callers set the phase and call render() afterwards.
void FixScreen::setDiff(QList<FileDiff> diff)
{
    m_diff = std::move(diff);
    if (m_diff.isEmpty()) {
        m_review->set(nullptr);
        return;
    }
    // Built once per diff, so a file's folded state stays while the rest of the page changes.
    QList<QWidget *> parts{new AppText(trText("fix.diffTitle", {{QStringLiteral("n"), qlonglong(m_diff.size())}}), TextVariant::heading)};
    for (const FileDiff &file : m_diff)
        parts << new fix::DiffCard(file);
    m_review->set(new ui::VCol(parts, 12));
}

// Builds a new card on each rebuild of m_issueBody. The domain and the hint are left out when the
// site has no value or the hint is empty.
QWidget *FixScreen::issueCard(const providers::Map &issue)
{
    const IssueDetail detail(issue);
    const IssueGroup group(issue);
    auto *badges = new ui::HRow({new ui::SeverityBadge(group.severity()),
                                 new ui::AppBadge(trText("issues.count", {{QStringLiteral("count"), detail.count()}}), Tone::neutral)},
                                8, ui::CrossAxis::center);
    badges->addChild(new QWidget);
    QList<QWidget *> lines{badges};
    if (const std::optional<providers::Map> site = this->site())
        lines << (new AppText(SiteListItem(*site).domain(), TextVariant::caption))->setMuted()->setMaxLines(1);
    lines << new AppText(group.title(), TextVariant::heading);
    if (!detail.hint().isEmpty())
        lines << (new AppText(detail.hint(), TextVariant::body))->setMuted();
    return ui::GlassCard::column(lines);
}

QWidget *FixScreen::setupCard()
{
    const bool loaded = issue().has_value();
    // A probe that has not answered yet counts as unavailable here, so both start buttons stay off
    // until the agent is confirmed.
    const bool available = m_available.value_or(false);
    // A click handler cannot await, so its task is detached. The handlers copy `run`, since this
    // local is gone by the time of a click.
    const auto run = [this](QCoro::Task<> task) { async::detach(std::move(task), kFixArea); };
    QList<QWidget *> lines{(new AppText(trText("fix.folderTitle"), TextVariant::heading)), muted(trText("fix.folderLead"))};
    if (!folder()) {
        auto *pickButton = new AppButton(trText("fix.pick"), ButtonVariant::accent, ButtonSize::md, [this, run] { run(pick()); });
        pickButton->setIcon(ui::Icon("folder_open"));
        lines << new ui::HRow({pickButton}, 0, ui::CrossAxis::center);
    } else {
        auto *icon = new ui::IconView(ui::Icon("folder"), 18, &AppTheme::primary);
        auto *path = new screens::MonoLine(*folder());
        auto *row = new ui::HRow({icon, path}, 8, ui::CrossAxis::center);
        row->setFill(path);
        row->addChild(new AppButton(trText("fix.change"), ButtonVariant::ghost, ButtonSize::sm, [this, run] { run(pick()); }));
        row->addChild(new AppButton(trText("fix.unlink"), ButtonVariant::ghost, ButtonSize::sm, [this, run] { run(unlink()); }));
        lines << row;
        if (!gitState()) {
            lines << new ui::SkeletonList(1, 18);
        } else {
            // The text is a function that may be called after this method returns, so it captures
            // a copy of the state, not a reference into m_linked.
            const GitState git = *gitState();
            lines << (new AppText(Text::of([git] { return screens::gitStatusText(git); }), TextVariant::body))
                         ->setSize(12.5)
                         ->setColor(screens::gitReady(git) ? &AppTheme::success : &AppTheme::warning);
        }
    }
    // A tools run needs neither folder nor git: with the issue loaded and the agent available, a
    // tree that is not ready turns off the code button alone. m_starting turns off both.
    const bool codeReady = loaded && folder() && gitState() && screens::gitReady(*gitState()) && available && !m_starting;
    m_startCode = new AppButton(trText("fix.startCode"), ButtonVariant::accent, ButtonSize::md, [this, run] { run(start(true)); });
    m_startCode->setIcon(ui::Icon("auto_fix_high"))->setDisabled(!codeReady)->setBusy(m_starting);
    m_startTools = new AppButton(trText("fix.startTools"), ButtonVariant::secondary, ButtonSize::md, [this, run] { run(start(false)); });
    m_startTools->setIcon(ui::Icon("bolt"))->setDisabled(!(loaded && available) || m_starting);
    auto *buttons = new ui::HRow({m_startCode, m_startTools}, 8, ui::CrossAxis::center);
    buttons->addChild(new QWidget);
    lines << buttons << muted(trText("fix.safety"), 12.5);
    return ui::GlassCard::column(lines, 10);
}

// Serves running, review and done. The spinner and the stop button belong to running; an error or
// answer shows as soon as it is set.
QWidget *FixScreen::runCard()
{
    const bool running = m_phase == Phase::running;
    auto *status = (new AppText(trText(running ? "fix.running" : "fix.finished"), TextVariant::body))->setWeight(ui::TextWeight::semibold);
    auto *head = new ui::HRow({}, 8, ui::CrossAxis::center);
    if (running)
        head->addChild(new ui::Spinner);
    head->addChild(status);
    head->setFill(status);
    if (running) {
        m_stop = new AppButton(trText("fix.stop"), ButtonVariant::ghost, ButtonSize::sm, [this] { stop(); });
        head->addChild(m_stop);
    }
    QList<QWidget *> lines{head};
    // With 30 steps the list starts at 30 - 12 = 18; with 5 it would start at -7, which max()
    // lifts to 0, so all 5 show.
    for (const QString &step : m_steps.mid(std::max<qsizetype>(0, m_steps.size() - kShownSteps)))
        lines << new screens::MonoLine(QStringLiteral("• ") + step, {.size = 12, .color = &AppTheme::textMuted});
    if (m_error)
        lines << (new AppText(*m_error, TextVariant::body))->setColor(&AppTheme::danger);
    if (!m_answer.isEmpty())
        lines << new ui::MarkdownText(m_answer, 14);
    // An empty diff alone does not prove that nothing changed: it is also empty after an error and
    // once a change was applied or discarded. The answer test leaves out a run that ended without
    // a result.
    if (m_phase == Phase::done && m_diff.isEmpty() && !m_error && folder() && !m_answer.isEmpty() && !m_reviewed)
        lines << muted(trText("fix.noChanges"));
    return ui::GlassCard::column(lines, 8);
}

// Without a remote m_pushBox stays null, as render() cleared it, and the button offers a plain
// commit whatever m_push holds.
QWidget *FixScreen::reviewActions()
{
    const bool remote = gitState() && gitState()->hasRemote;
    QList<QWidget *> lines;
    if (remote) {
        m_pushBox = new fix::PushBox(trText("fix.pushToo", {{QStringLiteral("branch"), gitState()->branch}}), m_push,
                                     [this](bool on) { setPush(on); });
        lines << new ui::HRow({m_pushBox}, 0, ui::CrossAxis::center);
    }
    const auto run = [this](QCoro::Task<> task) { async::detach(std::move(task), kFixArea); };
    m_apply = new AppButton(trText(m_push && remote ? "fix.applyPush" : "fix.applyCommit"), ButtonVariant::accent, ButtonSize::md,
                            [this, run] { run(apply()); });
    // apply() and discard() both set m_applying, so either one makes this button busy and disables
    // the other.
    m_apply->setIcon(ui::Icon("check"))->setBusy(m_applying);
    m_discard = new AppButton(trText("fix.discard"), ButtonVariant::secondary, ButtonSize::md, [this, run] { run(discard()); });
    m_discard->setIcon(ui::Icon("undo"))->setDisabled(m_applying);
    auto *buttons = new ui::HRow({m_apply, m_discard}, 8, ui::CrossAxis::center);
    buttons->addChild(new QWidget);
    lines << buttons;
    return ui::GlassCard::column(lines, 10);
}

// The slots other than the review are refilled on each call, so a control's pointer is good only
// until the next render().
void FixScreen::render()
{
    // Cleared first because a card that is not built this time sets none of its pointers, and the
    // getters must then return null.
    m_startCode = m_startTools = m_stop = m_apply = m_discard = m_again = nullptr;
    m_pushBox = nullptr;
    // Only a definite false counts: while the probe is out, m_available is empty and the setup
    // card shows instead of this note.
    const bool missing = m_available == std::optional<bool>(false);
    m_missing->set(
        missing ? ui::GlassCard::column({(new AppText(trText("fix.noClaude"), TextVariant::body))->setWeight(ui::TextWeight::semibold),
                                         muted(trText("fix.noClaudeText"))})
                : nullptr);
    m_setup->set(m_phase == Phase::setup && !missing ? setupCard() : nullptr);
    m_running->set(m_phase != Phase::setup ? runCard() : nullptr);
    // The issue is needed too, since apply() takes the commit title from it. Without it the diff
    // cards are hidden but stay built.
    const bool review = m_phase == Phase::review && issue().has_value();
    m_review->setVisible(review && m_review->view());
    m_actions->set(review ? reviewActions() : nullptr);
    if (m_phase == Phase::done) {
        m_again = new AppButton(trText("fix.again"), ButtonVariant::secondary, ButtonSize::sm, [this] { again(); });
        m_againSlot->set(new ui::HRow({m_again, new QWidget}, 0, ui::CrossAxis::center));
    } else {
        m_againSlot->set(nullptr);
    }
    // Emitted last, when the slots and the control pointers match the state, so a listener may
    // read the getters. The constructor's own render() emits it before anyone can have connected.
    Q_EMIT shown();
}

} // namespace qm
