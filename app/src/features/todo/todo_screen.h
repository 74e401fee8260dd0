#pragma once
#include "core/api/providers.h"
#include "features/shared/assistant_link.h"
#include "features/shared/busy_key.h"
#include "features/shared/cell_body.h"
#include "features/todo/todo_cards.h"
#include "features/todo/todo_rows.h"
#include "ui/layout/app_screen.h"
#include "ui/layout/lazy_list.h"
#include <QJsonValue>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace qm {

namespace ui {
class AppText;
class LazyList;
class Slot;
template <class T>
class Segmented;
} // namespace ui

// The to-do tab: what the service planned or drafted for the organisation, in three tabs
// (pending, planned, done). Writers approve, defer or reject tasks one by one or several
// at once, and approve or cancel social posts; content drafts open their review page.
// The tab, the selection and the action in flight live as long as the page.
class TodoScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit TodoScreen(QWidget *parent = nullptr);

    const QString &tab() const { return m_tab; }
    void setTab(const QString &tab);
    // In the order the identifiers entered it.
    const QStringList &selection() const { return m_selection; }
    const std::optional<QString> &busyKey() const { return m_busy; }

    QCoro::Task<> taskAction(QString id, QString action);
    QCoro::Task<> bulk(QString action);
    QCoro::Task<> socialAction(QString id, QString action);
    // Hands the task to the assistant; returns once the message is sent (the turn runs on).
    QCoro::Task<> doWithClaude(QJsonObject task);

    const std::optional<QString> &runningTask() const { return m_running; }
    const QMap<QString, assistant_link::Answer> &results() const { return m_results; }

private:
    // The data view: the list of the reply's tasks, drafts and posts, or the empty state.
    QWidget *buildList(const providers::TaskLists &lists);
    QWidget *emptyList() const;
    ui::LazyList::Rows listRows(std::shared_ptr<const todo::ListRows> rows, bool bar);
    // The bulk bar: its buttons follow the selection over `rows`' tasks.
    QList<QWidget *> bulkButtons(const std::shared_ptr<const todo::ListRows> &rows);
    QWidget *bulkBar(const std::shared_ptr<const todo::ListRows> &rows);
    bool refillBulkBar(QWidget *row, const std::shared_ptr<const todo::ListRows> &rows);
    // A task's card without the assistant's views, which only a card built anew shows.
    todo::TaskCardIn taskCardIn(const TaskItem &task);
    QWidget *taskRow(const TaskItem &task);
    bool refillTaskRow(QWidget *row, const TaskItem &task);
    QWidget *contentRow(const ContentItem &item);
    bool refillContentRow(QWidget *row, const ContentItem &item);
    std::function<void()> contentTap(const ContentItem &item);
    todo::SocialCardIn socialCardIn(const SocialPost &post);
    QWidget *socialRow(const SocialPost &post);
    bool refillSocialRow(QWidget *row, const SocialPost &post);

    void showTab();
    void toggle(const QString &id);
    void setSelection(QStringList selection);
    using Request = std::function<QCoro::Task<QJsonValue>()>;
    // `decided`: the tasks the action takes out of the list shown when it goes through.
    QCoro::Task<bool> act(QString busyKey, Request request, QStringList decided = {});
    void dropTasks(const QStringList &ids);
    void redraw();
    void assistantChanged(const assistant_link::Progress &state);

    QString m_tab = QStringLiteral("pending");
    QStringList m_selection;
    std::optional<QString> m_busy;
    screens::BusyKey *m_actions = new screens::BusyKey(this, [this](const std::optional<QString> &key) {
        m_busy = key;
        redraw();
    });
    bool m_canWrite = false;
    // The assistant run started from this page, and the answers it brought.
    std::optional<QString> m_running;
    QMap<QString, assistant_link::Answer> m_results;
    bool m_assistantBusy = false;
    QStringList m_steps;
    QPointer<ui::AppText> m_runningLine;
    QPointer<ui::LazyList> m_list;
    // The rows of the reply shown, less the tasks decided since it came.
    std::shared_ptr<const todo::ListRows> m_rows;
    // Set while the view is built again from the same reply.
    bool m_redrawing = false;
    ui::Segmented<QString> *m_tabs = nullptr;
    ui::Slot *m_bodySlot;
    screens::CellBody<providers::TaskLists> *m_body = nullptr;
};

namespace todo {
// Reloads every tab's list and the badge counts after a change.
void refreshAfterChange();
} // namespace todo

} // namespace qm
