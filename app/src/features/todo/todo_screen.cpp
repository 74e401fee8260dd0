#include "features/todo/todo_screen.h"
#include "core/api/calls_work.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/i18n.h"
#include "core/links.h"
#include "core/state/watcher.h"
#include "features/shared/can_write.h"
#include "features/shared/screen_actions.h"
#include "features/shared/assistant_link.h"
#include "features/shared/session_pills.h"
#include "ui/layout/slot.h"
#include "features/todo/todo_assistant.h"
#include "features/todo/todo_cards.h"
#include "ui/feedback/toast.h"
#include "ui/primitives/app_text.h"
#include "ui/brand/brand_parts.h"
#include "ui/brand/pills.h"
#include "ui/feedback/dialogs.h"
#include "ui/feedback/run_action.h"
#include "ui/icon.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/lazy_list.h"
#include "ui/layout/segmented.h"
#include "ui/layout/skeleton.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/rows.h"
#include <QJsonArray>

namespace qm {

namespace todo {

void refreshAfterChange()
{
    providers::appContainer->invalidate(providers::tasksProvider);
    Invalidations::invalidateCounts();
}

} // namespace todo

namespace {

using ui::Text;

providers::TasksArg argOf(const QString &tab) { return providers::TasksArg{std::nullopt, tab}; }

} // namespace

TodoScreen::TodoScreen(QWidget *parent)
    : ui::AppScreen({.onRefresh = [this] { screens::startRefresh(providers::tasksProvider(argOf(tab()))); },
                     .name = Text::tr(QStringLiteral("tabs.todo"))},
                    {}, parent)
{
    addChild(new ui::Header(std::nullopt, Text::tr(QStringLiteral("tabs.todo")), Text::tr(QStringLiteral("todo.subtitle")), screens::orgPill()));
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
    screens::followCanWrite(*watcher, m_canWrite, [this] { redraw(); });
    showTab();
    m_tabs = tabs;
    // Only the busy flag (and, during a run, the steps) matter here.
    assistant_link::follow(*watcher, [this](const assistant_link::Progress &progress) { assistantChanged(progress); });
}

void TodoScreen::assistantChanged(const assistant_link::Progress &state)
{
    const bool wasBusy = m_assistantBusy;
    m_assistantBusy = state.busy;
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
    m_running.reset();
    m_steps.clear();
    redraw();
    Toast::success(i18n::tr(QStringLiteral("fix.taskFinished")));
    todo::refreshAfterChange();
}

QCoro::Task<> TodoScreen::doWithClaude(QJsonObject task)
{
    QPointer<TodoScreen> self(this);
    co_await assistant_link::loadConfig();
    if (!self)
        co_return;
    const assistant_link::Progress state = assistant_link::progress();
    // From here to the send nothing awaits, so no other turn can start in between.
    if (state.busy) {
        Toast::info(i18n::tr(QStringLiteral("fix.claudeBusy")));
        co_return;
    }
    if (state.claudeAvailable)
        assistant_link::useClaude();
    const QString id = models::js(task, QStringLiteral("id"));
    m_running = id;
    m_steps.clear();
    m_results.remove(id);
    redraw();
    assistant_link::send(todo::instruction(task));
}

void TodoScreen::setTab(const QString &tab)
{
    if (m_tabs)
        m_tabs->setValue(tab);
    if (tab == m_tab)
        return;
    m_tab = tab;
    m_selection.clear();
    showTab();
}

void TodoScreen::showTab()
{
    // Each tab is its own cell; the body follows the one shown.
    m_body = new screens::CellBody<providers::Map>(
        providers::tasksProvider(argOf(m_tab)), [this](const providers::Map &doc) { return buildList(doc); },
        [] { return new ui::SkeletonList(4, 120); });
    m_bodySlot->set(m_body);
}

void TodoScreen::redraw()
{
    if (m_body)
        m_body->rebuild();
}

void TodoScreen::setSelection(QStringList selection)
{
    m_selection = std::move(selection);
    redraw();
}

void TodoScreen::toggle(const QString &id)
{
    QStringList next = m_selection;
    if (next.contains(id))
        next.removeAll(id);
    else
        next << id;
    setSelection(next);
}

QWidget *TodoScreen::buildList(const providers::Map &doc)
{
    const TasksResult result(doc);
    const auto tasks = result.tasks();
    const auto content = result.content();
    const auto social = result.social();
    const bool pending = m_tab == QLatin1String("pending");
    if (tasks.isEmpty() && content.isEmpty() && social.isEmpty()) {
        ui::EmptyState::Options empty{
            .icon = ui::Icon("done_all"),
            .title = Text::tr(pending ? QStringLiteral("todo.emptyPending") : QStringLiteral("todo.empty")),
            .text = pending ? std::optional(Text::tr(QStringLiteral("todo.emptyPendingText"))) : std::nullopt};
        return new ui::EmptyState(empty);
    }
    QPointer<TodoScreen> self(this);
    // Rows are made from their index when they come into view (again after they left), or
    // a row that scrolled away is refilled for them: the bar first, then the tasks, the
    // content drafts and the posts. Nothing here is done per row of the list up front.
    std::function<QWidget *()> barRow;
    std::function<bool(QWidget *)> barRefill;
    if (pending && m_canWrite && tasks.size() >= 2) {
        // The bar's buttons follow the selection.
        // Every task's id is gathered on the tap only: the bar is made again on each redraw.
        const auto buttons = [this, self, tasks] {
            const bool allSelected = m_selection.size() == tasks.size();
            auto *pick = new ui::AppButton(Text::tr(allSelected ? QStringLiteral("todo.clearSelection") : QStringLiteral("todo.selectAll")),
                                           ui::ButtonVariant::secondary, ui::ButtonSize::sm, [self, tasks, allSelected] {
                                               if (!self)
                                                   return;
                                               QStringList all;
                                               if (!allSelected) {
                                                   all.reserve(tasks.size());
                                                   for (const TaskItem &t : tasks)
                                                       all << models::js(t.json(), QStringLiteral("id"));
                                               }
                                               self->setSelection(all);
                                           });
            pick->setObjectName(QStringLiteral("selectAll"));
            QList<QWidget *> bar{pick};
            if (!m_selection.isEmpty()) {
                const qsizetype count = m_selection.size();
                auto *approve = new ui::AppButton(
                    Text::of([count] { return i18n::tr(QStringLiteral("todo.approve")) + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'); }),
                    ui::ButtonVariant::accent, ui::ButtonSize::sm, [self] {
                        if (self)
                            async::detach(self->bulk(QStringLiteral("approve")), QStringLiteral("todo"));
                    });
                approve->setBusy(m_busy == QLatin1String("bulk"));
                approve->setObjectName(QStringLiteral("bulkApprove"));
                auto *reject = new ui::AppButton(Text::tr(QStringLiteral("todo.reject")), ui::ButtonVariant::danger, ui::ButtonSize::sm, [self] {
                    if (self)
                        async::detach(self->bulk(QStringLiteral("reject")), QStringLiteral("todo"));
                });
                reject->setObjectName(QStringLiteral("bulkReject"));
                bar << approve << reject;
            }
            return bar;
        };
        barRow = [buttons]() -> QWidget * {
            auto *row = new ui::HRow(buttons(), 8, ui::CrossAxis::center, ui::MainAxis::start, true);
            row->setObjectName(QStringLiteral("bulkBar"));
            return row;
        };
        // The bar stays the list's first row; its old buttons go as the rows of a rebuilt
        // list went (one of them may be the button being pressed).
        barRefill = [buttons](QWidget *row) {
            auto *bar = qobject_cast<ui::HRow *>(row);
            if (!bar || bar->objectName() != QLatin1String("bulkBar"))
                return false;
            for (QWidget *old : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                bar->layout()->removeWidget(old);
                old->hide();
                old->deleteLater();
            }
            for (QWidget *b : buttons()) {
                bar->addChild(b);
                b->show();
            }
            return true;
        };
    }
    const bool selectable = pending && m_canWrite;
    // A task's card without the assistant's views, which only a card built anew shows.
    const auto taskIn = [this, self, selectable](const TaskItem &t) {
        const QString id = models::js(t.json(), QStringLiteral("id"));
        todo::TaskCardIn in;
        in.task = t.json();
        // Without an id there is nothing to act on: no selection and no action buttons.
        in.selectable = selectable && !id.isEmpty();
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
        const QJsonObject json = t.json();
        in.onAssistant = [self, json] {
            if (self)
                async::detach(self->doWithClaude(json), QStringLiteral("todo"));
        };
        in.assistantEnabled = !m_running;
        return in;
    };
    const auto taskRow = [this, self, taskIn](const TaskItem &t) -> QWidget * {
        const QString id = models::js(t.json(), QStringLiteral("id"));
        todo::TaskCardIn in = taskIn(t);
        if (m_running == id)
            in.extra << todo::runningView(m_steps, &m_runningLine);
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
    };
    const auto taskRefill = [this, taskIn](QWidget *row, const TaskItem &t) {
        const QString id = models::js(t.json(), QStringLiteral("id"));
        if (m_running == id || m_results.contains(id) || !todo::refillTask(row, taskIn(t)))
            return false;
        row->setObjectName(id);
        return true;
    };
    const auto contentTap = [self](const ContentItem &c) {
        const QString site = c.siteId().value_or(QString());
        const QString id = models::js(c.json(), QStringLiteral("id"));
        return site.isEmpty() || id.isEmpty() ? std::function<void()>() : [self, site, id] {
            if (self)
                screens::open(self, Routes::contentItem(site, id));
        };
    };
    const auto socialIn = [this, self](const SocialPost &p) {
        const QString id = models::js(p.json(), QStringLiteral("id"));
        todo::SocialCardIn in;
        in.post = p.json();
        in.canWrite = m_canWrite && !id.isEmpty();
        in.busy = m_busy;
        in.onAction = [self, id](const QString &action) {
            if (self)
                async::detach(self->socialAction(id, action), QStringLiteral("todo"));
        };
        return in;
    };
    const int bar = barRow ? 1 : 0;
    const int taskCount = int(tasks.size());
    const int contentCount = int(content.size());
    ui::LazyList::Rows rows;
    rows.count = bar + taskCount + contentCount + int(social.size());
    rows.build = [bar, barRow, taskCount, tasks, taskRow, contentCount, content, contentTap, social, socialIn](int i) -> QWidget * {
        if (i < bar)
            return barRow();
        i -= bar;
        if (i < taskCount)
            return taskRow(tasks[i]);
        i -= taskCount;
        QWidget *card = nullptr;
        if (i < contentCount) {
            const ContentItem &c = content[i];
            card = todo::contentCard(c.json(), contentTap(c));
            card->setObjectName(models::js(c.json(), QStringLiteral("id")));
        } else {
            const SocialPost &p = social[i - contentCount];
            card = todo::socialCard(socialIn(p));
            card->setObjectName(models::js(p.json(), QStringLiteral("id")));
        }
        return card;
    };
    rows.rebind = [bar, barRefill, taskCount, tasks, taskRefill, contentCount, content, contentTap, social, socialIn](QWidget *row, int i) {
        if (i < bar)
            return barRefill(row);
        i -= bar;
        if (i < taskCount)
            return taskRefill(row, tasks[i]);
        i -= taskCount;
        bool refilled = false;
        QString id;
        if (i < contentCount) {
            const ContentItem &c = content[i];
            refilled = todo::refillContent(row, c.json(), contentTap(c));
            id = models::js(c.json(), QStringLiteral("id"));
        } else {
            const SocialPost &p = social[i - contentCount];
            refilled = todo::refillSocial(row, socialIn(p));
            id = models::js(p.json(), QStringLiteral("id"));
        }
        if (refilled)
            row->setObjectName(id);
        return refilled;
    };
    return new ui::VCol({ui::LazyList::keep(m_list, {.spacing = 16, .estimatedRowHeight = 140}, std::move(rows))}, 0);
}

QCoro::Task<bool> TodoScreen::act(QString busyKey, Request request)
{
    return m_actions->run(std::move(busyKey), std::move(request), i18n::tr(QStringLiteral("common.done")),
                          [] { todo::refreshAfterChange(); });
}

QCoro::Task<> TodoScreen::taskAction(QString id, QString action)
{
    QJsonObject body;
    if (action == QLatin1String("defer"))
        body.insert(QStringLiteral("days"), 7);
    const QString key = id + action;
    // Built outside the co_await: g++ 12 frees temporaries of a co_await expression twice.
    const Request request = [id, action, body] { return api::taskAction(id, action, body); };
    co_await act(key, request);
}

QCoro::Task<> TodoScreen::socialAction(QString id, QString action)
{
    const QString key = action == QLatin1String("approve") ? id : id + QLatin1Char('x');
    const Request request = [id, action] { return api::socialPostAction(id, action); };
    co_await act(key, request);
}

QCoro::Task<> TodoScreen::bulk(QString action)
{
    QPointer<TodoScreen> self(this);
    const QStringList ids = m_selection;
    const QString title = i18n::tr(QStringLiteral("todo.bulk.") + action);
    const i18n::Params params{{QStringLiteral("count"), ids.size()}};
    const QString message = i18n::tr(QStringLiteral("todo.bulk.confirm"), params);
    const QString confirm = i18n::tr(QStringLiteral("todo.") + action);
    const bool yes = co_await feedback::confirmDialog(this, title, message, confirm, action == QLatin1String("reject"));
    if (!yes || !self)
        co_return;
    // The selection goes only when the service accepted the request.
    const QString key = QStringLiteral("bulk");
    const Request request = [ids, action] { return api::bulkTaskAction(ids, action); };
    const bool accepted = co_await act(key, request);
    if (accepted && self)
        setSelection({});
}

} // namespace qm
