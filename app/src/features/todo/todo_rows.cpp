/*
 * Maps a row number of the combined list to its part and index, and takes decided tasks out of the
 * rows.
 */
#include "features/todo/todo_rows.h"
#include <QSet>

namespace qm::todo {

ListRows::ListRows(const providers::TaskLists &lists) : tasks(lists.tasks), content(lists.content), social(lists.social) {}

bool ListRows::dropTasks(const QStringList &ids)
{
    const QSet<QString> gone(ids.cbegin(), ids.cend());
    return tasks.removeIf([this, &gone](int i) { return gone.contains(models::textOf(tasks.member(i, QLatin1String("id")))); }) > 0;
}

// With the bar, 3 tasks and 2 drafts, row 4 is draft 0 and row 6 is post 0. The row must be below
// rowCount, as nothing checks the end.
RowAt rowAt(const ListRows &rows, bool bar, int row)
{
    using Part = RowAt::Part;
    if (bar && row == 0)
        return {Part::bar, 0};
    int i = row - (bar ? 1 : 0);
    if (i < rows.tasks.size())
        return {Part::task, i};
    i -= int(rows.tasks.size());
    if (i < rows.content.size())
        return {Part::content, i};
    return {Part::social, i - int(rows.content.size())};
}

int rowCount(const ListRows &rows, bool bar) { return (bar ? 1 : 0) + int(rows.tasks.size() + rows.content.size() + rows.social.size()); }

} // namespace qm::todo
