/*
 * Runs the to-do page: it loads the list of the chosen tab, shows it as lazily built rows and
 * carries out the decisions made on them. A reply reaches buildList, which turns it into shared
 * rows that listRows hands to the lazy list. Changes of selection, write access or assistant state
 * go through redraw(), which builds again from those rows instead of the reply. Decisions run
 * through act(), which drops the decided tasks and then has the lists reloaded. Handlers and
 * coroutines that may outlast the page hold a QPointer and test it before use.
 */
#include "features/todo/todo_screen.h"
#include "core/api/calls_work.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/i18n.h"
#include "core/links.h"
#include "core/state/watcher.h"
#include "features/shared/assistant_link.h"
#include "features/shared/can_write.h"
#include "features/shared/screen_actions.h"
#include "features/shared/session_pills.h"
#include "features/todo/todo_assistant.h"
#include "features/todo/todo_cards.h"
#include "ui/brand/brand_parts.h"
#include "ui/brand/pills.h"
#include "ui/feedback/dialogs.h"
#include "ui/feedback/run_action.h"
#include "ui/feedback/toast.h"
#include "ui/icon.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/lazy_list.h"
#include "ui/layout/segmented.h"
#include "ui/layout/skeleton.h"
#include "ui/layout/slot.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/rows.h"
#include <QJsonArray>

namespace qm {

namespace todo {

// Invalidates the provider as a whole rather than for one tab, because a decision can move a task
// from one tab's list to another. The counts shown elsewhere are renewed with it.
void refreshAfterChange()
{
    providers::appContainer->invalidate(providers::tasksProvider);
    Invalidations::invalidateCounts();
}

} // namespace todo

namespace {

using ui::Text;

// Loading and refreshing both take their argument from here, so that a refresh reaches the very
// list that is shown.
providers::TasksArg argOf(const QString &tab) { return providers::TasksArg{std::nullopt, tab}; }

} // namespace

// The refresh handler asks for the tab when it is called, so it reloads the tab shown at that
// moment and not the one the page started with.
TodoScreen::TodoScreen(QWidget *parent)
    : ui::AppScreen({.onRefresh = [this] { screens::startRefresh(providers::tasksProvider(argOf(tab()))); },
                     .name = Text::tr(QStringLiteral("tabs.todo"))},
                    {}, parent)
{
    addChild(
        new ui::Header(std::nullopt, Text::tr(QStringLiteral("tabs.todo")), Text::tr(QStringLiteral("todo.subtitle")), screens::orgPill()));
    using Option = ui::SegmentOption<QString>;
    auto *tabs = new ui::Segmented<QString>(
        {Option{QStringLiteral("pending"), Text::tr(QStringLiteral("todo.pending")), std::nullopt},
         Option{QStringLiteral("planned"), Text::tr(QStringLiteral("todo.planned")), std::nullopt},
         Option{QStringLiteral("done"), Text::tr(QStringLiteral("todo.doneTab")), std::nullopt}},
        m_tab, [this](QString tab) { setTab(tab); }, false);
    tabs->setObjectName(QStringLiteral("tabs"));
    addChild(tabs);
    m_bodySlot = new ui::Slot;
    addChild(m_bodySlot);
    auto *watcher = new state::Watcher(this);
    // This is set up before the first body exists; redraw() does nothing as long as there is no
    // body.
    screens::followCanWrite(*watcher, m_canWrite, [this] { redraw(); });
    showTab();
    // Stored only now. setTab tests the pointer, so it can run before the control is known.
    m_tabs = tabs;
    // Only the busy flag (and, during a run, the steps) matter here.
    assistant_link::follow(*watcher, [this](const assistant_link::Progress &progress) { assistantChanged(progress); });
}

// Follows the assistant's state and finds the end of this page's run by the change from busy to
// idle while m_running is set. Turns started elsewhere change only m_assistantBusy.
void TodoScreen::assistantChanged(const assistant_link::Progress &state)
{
    // The old value has to be read before it is overwritten, or the change from busy to idle
    // couldn't be seen.
    const bool wasBusy = m_assistantBusy;
    m_assistantBusy = state.busy;
    // New steps are written straight into the line already shown, without rebuilding the list. The
    // line is there only once taskRow has built the running task's row; a row built later takes
    // its text from m_steps.
    if (m_running && state.steps != m_steps) {
        m_steps = state.steps;
        if (m_runningLine)
            m_runningLine->setText(todo::runningText(m_steps));
    }
    if (!wasBusy || state.busy || !m_running)
        return;
    // The turn of this page's run has ended: an answer, an error answer or a stop.
    if (state.last)
        m_results.insert(*m_running, *state.last);
    // Cleared before the redraw, since taskRow would otherwise show the running view again and
    // taskCardIn would keep the assistant buttons disabled.
    m_running.reset();
    m_steps.clear();
    redraw();
    Toast::success(i18n::tr(QStringLiteral("fix.taskFinished")));
    todo::refreshAfterChange();
}

// Hands one task to the assistant and marks it as this page's run. The task is taken by value
// because the coroutine suspends, and the caller's object may be gone when it continues.
QCoro::Task<> TodoScreen::doWithClaude(QJsonObject task)
{
    QPointer<TodoScreen> self(this);
    co_await assistant_link::loadConfig();
    // The page can be closed while the configuration loads, so no member may be touched before
    // this test.
    if (!self)
        co_return;
    // Read after the wait, as a turn may have started in the meantime.
    const assistant_link::Progress state = assistant_link::progress();
    // From here to the send nothing awaits, so no other turn can start in between.
    if (state.busy) {
        Toast::info(i18n::tr(QStringLiteral("fix.claudeBusy")));
        co_return;
    }
    if (state.claudeAvailable)
        assistant_link::useClaude();
    const QString id = models::js(task, QStringLiteral("id"));
    // The run is recorded and drawn before the send, because assistantChanged ignores a turn that
    // ends while m_running is empty. An earlier answer for the same task is removed, so that its
    // card doesn't show the old result beside the new steps.
    m_running = id;
    m_steps.clear();
    m_results.remove(id);
    redraw();
    assistant_link::send(todo::instruction(task));
}

// Switches the list and also brings the control in line when the call didn't come from it. That
// happens even for the tab already shown; the rest is skipped then, so the selection and the
// loaded rows stay.
void TodoScreen::setTab(const QString &tab)
{
    if (m_tabs)
        m_tabs->setValue(tab);
    if (tab == m_tab)
        return;
    m_tab = tab;
    // The selected ids belong to the list being left, and a bulk action must not reach tasks that
    // are no longer shown.
    m_selection.clear();
    showTab();
}

// Puts a new body into the slot for the current tab, with a skeleton until its list has come. That
// list is built outside redraw(), so buildList reads it anew and the rows of the previous tab are
// not reused.
void TodoScreen::showTab()
{
    // Each tab is its own cell; the body follows the one shown.
    m_body = new screens::CellBody<providers::TaskLists>(
        providers::tasksProvider(argOf(m_tab)), [this](const providers::TaskLists &lists) { return buildList(lists); },
        [] { return new ui::SkeletonList(4, 120); });
    m_bodySlot->set(m_body);
}

// Builds the body again from the rows at hand. The flag is up only during rebuild() and tells
// buildList that there is no new reply; left up, it would make the next reply be ignored.
void TodoScreen::redraw()
{
    if (!m_body)
        return;
    m_redrawing = true;
    m_body->rebuild();
    m_redrawing = false;
}

// Every change of the selection to be shown comes through here, because both the cards and the
// bulk bar depend on it.
void TodoScreen::setSelection(QStringList selection)
{
    m_selection = std::move(selection);
    redraw();
}

// Adds the id or takes it out: with "1" and "2" selected, toggling "1" leaves "2", and toggling
// "3" appends it.
void TodoScreen::toggle(const QString &id)
{
    QStringList next = m_selection;
    if (next.contains(id))
        next.removeAll(id);
    else
        next << id;
    setSelection(next);
}

// Turns a reply into the page's content. `lists` is read only for a new reply or when there are no
// rows yet.
QWidget *TodoScreen::buildList(const providers::TaskLists &lists)
{
    // A reply is read once; a redraw shows the same rows again, less the tasks decided since.
    if (!m_redrawing || !m_rows)
        m_rows = std::make_shared<const todo::ListRows>(lists);
    if (m_rows->isEmpty())
        return emptyList();
    // Only tasks count here, as drafts and posts can't be selected. One task with five drafts gets
    // no bar, two tasks do.
    const bool bar = m_tab == QLatin1String("pending") && m_canWrite && m_rows->tasks.size() >= 2;
    return new ui::VCol({ui::LazyList::keep(m_list, {.spacing = 16, .estimatedRowHeight = 140}, listRows(m_rows, bar))}, 0);
}

QWidget *TodoScreen::emptyList() const
{
    const bool pending = m_tab == QLatin1String("pending");
    ui::EmptyState::Options empty{.icon = ui::Icon("done_all"),
                                  .title = Text::tr(pending ? QStringLiteral("todo.emptyPending") : QStringLiteral("todo.empty")),
                                  .text = pending ? std::optional(Text::tr(QStringLiteral("todo.emptyPendingText"))) : std::nullopt};
    return new ui::EmptyState(empty);
}

// Both lambdas share ownership of the rows, so the list can go on reading them after dropTasks has
// put another set into m_rows. They use the same `bar` value as the row count, or the indexes
// would be off by one.
ui::LazyList::Rows TodoScreen::listRows(std::shared_ptr<const todo::ListRows> rows, bool bar)
{
    // Rows are made from their index when they come into view (again after they left), or
    // a row that scrolled away is refilled for them. Nothing here is done per row up front.
    using Part = todo::RowAt::Part;
    ui::LazyList::Rows out;
    out.count = todo::rowCount(*rows, bar);
    out.build = [this, rows, bar](int i) -> QWidget * {
        const todo::RowAt at = todo::rowAt(*rows, bar, i);
        switch (at.part) {
        case Part::bar: return bulkBar(rows);
        case Part::task: return taskRow(TaskItem(rows->tasks.at(at.index)));
        case Part::content: return contentRow(ContentItem(rows->content.at(at.index)));
        case Part::social: break;
        }
        // Posts leave the switch and are handled here, so that the lambda ends in a return
        // whatever the part is.
        return socialRow(SocialPost(rows->social.at(at.index)));
    };
    // A false result means that the row can't show this item and has to be built anew.
    out.rebind = [this, rows, bar](QWidget *row, int i) {
        const todo::RowAt at = todo::rowAt(*rows, bar, i);
        switch (at.part) {
        case Part::bar: return refillBulkBar(row, rows);
        case Part::task: return refillTaskRow(row, TaskItem(rows->tasks.at(at.index)));
        case Part::content: return refillContentRow(row, ContentItem(rows->content.at(at.index)));
        case Part::social: break;
        }
        return refillSocialRow(row, SocialPost(rows->social.at(at.index)));
    };
    return out;
}

QList<QWidget *> TodoScreen::bulkButtons(const std::shared_ptr<const todo::ListRows> &rows)
{
    QPointer<TodoScreen> self(this);
    // Only the sizes are compared: with 5 tasks, 5 selected ids offer to clear and 4 offer to
    // select all. An empty selection can't pass for a full one, since the bar appears only from 2
    // tasks on.
    const bool allSelected = m_selection.size() == rows->tasks.size();
    // Every task's id is gathered on the tap only: the bar is made again on each redraw.
    auto *pick = new ui::AppButton(Text::tr(allSelected ? QStringLiteral("todo.clearSelection") : QStringLiteral("todo.selectAll")),
                                   ui::ButtonVariant::secondary, ui::ButtonSize::sm, [self, rows, allSelected] {
                                       if (!self)
                                           return;
                                       // The list stays empty when everything was selected, so the
                                       // same call below then clears the selection.
                                       QStringList all;
                                       if (!allSelected) {
                                           all.reserve(rows->tasks.size());
                                           for (int i = 0; i < rows->tasks.size(); ++i)
                                               all << models::textOf(rows->tasks.member(i, QLatin1String("id")));
                                       }
                                       self->setSelection(all);
                                   });
    pick->setObjectName(QStringLiteral("selectAll"));
    QList<QWidget *> bar{pick};
    // With nothing selected there is nothing to approve or reject, and the bar holds just this one
    // button.
    if (m_selection.isEmpty())
        return bar;
    const qsizetype count = m_selection.size();
    auto *approve = new ui::AppButton(Text::of([count] {
                                          return i18n::tr(QStringLiteral("todo.approve")) + QStringLiteral(" (") + QString::number(count)
                                              + QLatin1Char(')');
                                      }),
                                      ui::ButtonVariant::accent, ui::ButtonSize::sm, [self] {
                                          if (self)
                                              async::detach(self->bulk(QStringLiteral("approve")), QStringLiteral("todo"));
                                      });
    // bulk() uses this key for both actions, so the approve button shows the progress of a bulk
    // rejection as well.
    approve->setBusy(m_busy == QLatin1String("bulk"));
    approve->setObjectName(QStringLiteral("bulkApprove"));
    auto *reject = new ui::AppButton(Text::tr(QStringLiteral("todo.reject")), ui::ButtonVariant::danger, ui::ButtonSize::sm, [self] {
        if (self)
            async::detach(self->bulk(QStringLiteral("reject")), QStringLiteral("todo"));
    });
    reject->setObjectName(QStringLiteral("bulkReject"));
    return bar << approve << reject;
}

QWidget *TodoScreen::bulkBar(const std::shared_ptr<const todo::ListRows> &rows)
{
    auto *row = new ui::HRow(bulkButtons(rows), 8, ui::CrossAxis::center, ui::MainAxis::start, true);
    // refillBulkBar recognises the bar by this name.
    row->setObjectName(QStringLiteral("bulkBar"));
    return row;
}

// Swaps the buttons inside the existing bar, because their number, label and handlers depend on
// the selection and the rows.
bool TodoScreen::refillBulkBar(QWidget *row, const std::shared_ptr<const todo::ListRows> &rows)
{
    // The bar stays the list's first row; its old buttons go as the rows of a rebuilt list
    // went (one of them may be the button being pressed).
    auto *bar = qobject_cast<ui::HRow *>(row);
    // The type alone isn't enough, since any other HRow would pass the cast.
    if (!bar || bar->objectName() != QLatin1String("bulkBar"))
        return false;
    // Only direct children are taken; what lies inside a button is deleted together with it.
    for (QWidget *old : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Removed and hidden right away, because deleteLater waits for the event loop and the old
        // buttons would stand beside the new ones until then.
        bar->layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    for (QWidget *b : bulkButtons(rows)) {
        bar->addChild(b);
        // Qt doesn't show a child at once when it is added to a parent that is already visible.
        b->show();
    }
    return true;
}

// Collects what a card needs from the task and the page's current state, for new and refilled
// cards alike. The extra views are left out, as only taskRow adds them.
todo::TaskCardIn TodoScreen::taskCardIn(const TaskItem &task)
{
    QPointer<TodoScreen> self(this);
    const QJsonObject json = task.json();
    const QString id = models::js(json, QStringLiteral("id"));
    todo::TaskCardIn in;
    in.task = json;
    // Without an id there is nothing to act on: no selection and no action buttons.
    in.selectable = m_tab == QLatin1String("pending") && m_canWrite && !id.isEmpty();
    in.selected = m_selection.contains(id);
    in.busy = m_busy;
    in.onToggle = [self, id] {
        if (self)
            self->toggle(id);
    };
    in.onAction = [self, id](const QString &action) {
        if (self)
            async::detach(self->taskAction(id, action), QStringLiteral("todo"));
    };
    // Takes the whole task, since the instruction is made from it and not just from the id. It is
    // set for every task; the card itself leaves the button out for a done one.
    in.onAssistant = [self, json] {
        if (self)
            async::detach(self->doWithClaude(json), QStringLiteral("todo"));
    };
    // One run at a time: while one is recorded, the button is disabled on all cards and not only
    // on the running task's.
    in.assistantEnabled = !m_running;
    return in;
}

// Builds a new card, with the running steps or the stored answer below its texts if the task has
// them.
QWidget *TodoScreen::taskRow(const TaskItem &task)
{
    QPointer<TodoScreen> self(this);
    const QString id = models::js(task.json(), QStringLiteral("id"));
    todo::TaskCardIn in = taskCardIn(task);
    // An empty m_running equals no id. runningView also gets the address of m_runningLine, through
    // which assistantChanged updates the text later.
    if (m_running == id)
        in.extra << todo::runningView(m_steps, &m_runningLine);
    // Answers are kept by task id, so they return when the row is built again, until they are
    // dismissed or a new run for the task starts.
    if (const auto it = m_results.constFind(id); it != m_results.constEnd())
        in.extra << todo::resultView(
            *it,
            [] {
                // A tab branch: the location is replaced.
                screens::go(QStringLiteral("/assistant"));
            },
            [self, id] {
                if (!self)
                    return;
                self->m_results.remove(id);
                self->redraw();
            });
    auto *card = todo::taskCard(in);
    card->setObjectName(id);
    return card;
}

// A task with steps or an answer always gets a new card. The data from taskCardIn carries no extra
// views, so a plain card would accept it and the views would be missing. These tests come before
// refillTask, which already writes to the card.
bool TodoScreen::refillTaskRow(QWidget *row, const TaskItem &task)
{
    const QString id = models::js(task.json(), QStringLiteral("id"));
    if (m_running == id || m_results.contains(id) || !todo::refillTask(row, taskCardIn(task)))
        return false;
    row->setObjectName(id);
    return true;
}

// The page's route needs both the site and the draft's id. If either is missing, the result is an
// empty function and the card has no tap action.
std::function<void()> TodoScreen::contentTap(const ContentItem &item)
{
    QPointer<TodoScreen> self(this);
    const QString site = item.siteId().value_or(QString());
    const QString id = models::js(item.json(), QStringLiteral("id"));
    if (site.isEmpty() || id.isEmpty())
        return {};
    return [self, site, id] {
        if (self)
            screens::open(self, Routes::contentItem(site, id));
    };
}

QWidget *TodoScreen::contentRow(const ContentItem &item)
{
    QWidget *card = todo::contentCard(item.json(), contentTap(item));
    card->setObjectName(models::js(item.json(), QStringLiteral("id")));
    return card;
}

bool TodoScreen::refillContentRow(QWidget *row, const ContentItem &item)
{
    if (!todo::refillContent(row, item.json(), contentTap(item)))
        return false;
    // The name follows the item shown, so it has to be set again once the card has taken another
    // draft.
    row->setObjectName(models::js(item.json(), QStringLiteral("id")));
    return true;
}

todo::SocialCardIn TodoScreen::socialCardIn(const SocialPost &post)
{
    QPointer<TodoScreen> self(this);
    const QString id = models::js(post.json(), QStringLiteral("id"));
    todo::SocialCardIn in;
    in.post = post.json();
    // Without an id no request could be addressed, so the card is made as for a reader, without
    // buttons.
    in.canWrite = m_canWrite && !id.isEmpty();
    in.busy = m_busy;
    in.onAction = [self, id](const QString &action) {
        if (self)
            async::detach(self->socialAction(id, action), QStringLiteral("todo"));
    };
    return in;
}

QWidget *TodoScreen::socialRow(const SocialPost &post)
{
    QWidget *card = todo::socialCard(socialCardIn(post));
    card->setObjectName(models::js(post.json(), QStringLiteral("id")));
    return card;
}

bool TodoScreen::refillSocialRow(QWidget *row, const SocialPost &post)
{
    if (!todo::refillSocial(row, socialCardIn(post)))
        return false;
    row->setObjectName(models::js(post.json(), QStringLiteral("id")));
    return true;
}

// The common path of all decisions: runs the request under a busy key and, on success, drops the
// ids in `decided` and reloads. The result tells whether the request was accepted.
QCoro::Task<bool> TodoScreen::act(QString busyKey, Request request, QStringList decided)
{
    QPointer<TodoScreen> self(this);
    // Remembered because the user may switch tabs while the request runs, and m_rows then belongs
    // to another list. The reload is still due in that case, and also when the page is gone.
    const QString tab = m_tab;
    // The busy key's redraw follows the change at once: it shows the list without the
    // decided tasks, and the reload then brings the service's list.
    return m_actions->run(std::move(busyKey), std::move(request), i18n::tr(QStringLiteral("common.done")), [self, tab, decided] {
        if (self && self->m_tab == tab)
            self->dropTasks(decided);
        todo::refreshAfterChange();
    });
}

// Replaces m_rows only if a task was really removed. It doesn't redraw by itself; the next redraw
// picks up the new rows.
void TodoScreen::dropTasks(const QStringList &ids)
{
    if (ids.isEmpty() || !m_rows)
        return;
    // A copy: the list shown keeps reading the rows it was given until it gets these.
    auto rows = std::make_shared<todo::ListRows>(*m_rows);
    if (rows->dropTasks(ids))
        m_rows = std::move(rows);
}

QCoro::Task<> TodoScreen::taskAction(QString id, QString action)
{
    // The body stays empty except for "defer", which is always by 7 days.
    QJsonObject body;
    if (action == QLatin1String("defer"))
        body.insert(QStringLiteral("days"), 7);
    // Must match the key that TaskCard compares: deferring task 42 gives "42defer", so only that
    // button shows as busy.
    const QString key = id + action;
    // An approved or rejected task is no longer pending; a deferred one stays.
    const bool leaves = m_tab == QLatin1String("pending") && (action == QLatin1String("approve") || action == QLatin1String("reject"));
    const QStringList decided = leaves ? QStringList{id} : QStringList{};
    // Built outside the co_await: g++ 12 frees temporaries of a co_await expression twice.
    const Request request = [id, action, body] { return api::taskAction(id, action, body); };
    co_await act(key, request, decided);
}

QCoro::Task<> TodoScreen::socialAction(QString id, QString action)
{
    // Two keys keep the actions apart: for post 7, approving runs under "7" and cancelling under
    // "7x". The card compares with the bare id, so only approving shows on its button.
    const QString key = action == QLatin1String("approve") ? id : id + QLatin1Char('x');
    const Request request = [id, action] { return api::socialPostAction(id, action); };
    // No decided ids are passed, since dropTasks handles only tasks; the post leaves the list with
    // the reload.
    co_await act(key, request);
}

QCoro::Task<> TodoScreen::bulk(QString action)
{
    QPointer<TodoScreen> self(this);
    // Copied before the dialog opens, so that the number confirmed and the tasks sent are the same
    // even if the selection changes meanwhile.
    const QStringList ids = m_selection;
    const QString title = i18n::tr(QStringLiteral("todo.bulk.") + action);
    const i18n::Params params{{QStringLiteral("count"), ids.size()}};
    const QString message = i18n::tr(QStringLiteral("todo.bulk.confirm"), params);
    const QString confirm = i18n::tr(QStringLiteral("todo.") + action);
    const bool yes = co_await feedback::confirmDialog(this, title, message, confirm, action == QLatin1String("reject"));
    // The page may have been closed while the dialog was open, so a confirmation alone isn't
    // enough to go on.
    if (!yes || !self)
        co_return;
    // The selection goes only when the service accepted the request.
    const QString key = QStringLiteral("bulk");
    // The action needn't be tested as in taskAction, because the bar sends only "approve" and
    // "reject", and both take a task off the pending list.
    const QStringList decided = m_tab == QLatin1String("pending") ? ids : QStringList{};
    const Request request = [ids, action] { return api::bulkTaskAction(ids, action); };
    const bool accepted = co_await act(key, request, decided);
    if (accepted && self)
        setSelection({});
}

} // namespace qm
