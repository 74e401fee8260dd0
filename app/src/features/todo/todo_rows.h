#pragma once
#include "core/api/json_rows.h"
#include "core/api/models.h"
#include "core/api/providers.h"
#include <QList>
#include <QStringList>

namespace qm::todo {

// What the to-do list shows of one reply, read from it once: a redraw (the selection, a
// busy button) reuses it, and a decision the service accepted takes its task out at once,
// before the reload.
// Its rows are decoded as they come into view.
struct ListRows {
    api::JsonRows tasks;
    api::JsonRows content;
    api::JsonRows social;

    explicit ListRows(const providers::TaskLists &lists);

    bool isEmpty() const { return tasks.isEmpty() && content.isEmpty() && social.isEmpty(); }
    // Without the tasks of `ids`; false when none of them is listed.
    bool dropTasks(const QStringList &ids);
};

// Where a row of the list stands: the bulk bar (the first row, when there is one), then a
// task, a content draft or a post, by its index in that part.
struct RowAt {
    enum class Part { bar, task, content, social };
    Part part;
    int index;
};
RowAt rowAt(const ListRows &rows, bool bar, int row);
int rowCount(const ListRows &rows, bool bar);

} // namespace qm::todo
