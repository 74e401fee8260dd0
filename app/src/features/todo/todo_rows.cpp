#include "features/todo/todo_rows.h"
#include <QSet>

namespace qm::todo {

ListRows::ListRows(const QJsonObject &doc)
{
    const TasksResult result(doc);
    tasks = result.tasks();
    content = result.content();
    social = result.social();
}

bool ListRows::dropTasks(const QStringList &ids)
{
    const QSet<QString> gone(ids.cbegin(), ids.cend());
    return tasks.removeIf([&gone](const TaskItem &t) { return gone.contains(models::js(t.json(), QStringLiteral("id"))); }) > 0;
}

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
