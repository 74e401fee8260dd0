#pragma once
// The rows of the lists of cards (the to-do tab, the social posts, the leads) for the list
// benchmark: the document the stand-in answers with and the texts a plain list shows.
#include <QJsonValue>
#include <QStringList>

namespace bench::cards {

// "todo", "social" or "leads".
bool isCardList(const QString &list);
// The request the screen makes on opening (the to-do's first tab, the leads' first status).
QString pathOf(const QString &list);
// The reply's data with `n` rows.
QJsonValue documentOf(const QString &list, int n);
// One line per row: what its card shows first.
QStringList textsOf(const QString &list, const QJsonValue &doc);

} // namespace bench::cards
