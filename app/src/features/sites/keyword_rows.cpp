#include "features/sites/keyword_rows.h"
#include "core/api/models.h"
#include "core/format.h"
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace qm::keyword_rows {

QList<KeywordRow> visibleRows(const QList<KeywordRow> &rows, const QString &search)
{
    const QString query = search.toLower();
    QList<KeywordRow> out;
    for (const KeywordRow &r : rows)
        if (query.isEmpty() || r.keyword().toLower().contains(query))
            out << r;
    std::stable_sort(out.begin(), out.end(), [](const KeywordRow &a, const KeywordRow &b) {
        return a.position().value_or(999) < b.position().value_or(999);
    });
    return out;
}

QStringList splitKeywords(const QString &text)
{
    static const QRegularExpression sep(QStringLiteral("\n|,"));
    QStringList out;
    for (const QString &piece : text.split(sep)) {
        const QString t = piece.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QString plainNumber(std::optional<double> value)
{
    if (!value || std::isnan(*value))
        return format::absent;
    return QString::number(*value, 'g', 15);
}

HistoryFigures historyFigures(const KeywordHistory &history)
{
    HistoryFigures f;
    const QList<QJsonObject> entries = history.history();
    std::optional<double> start;
    for (const QJsonObject &e : entries) {
        if (const auto p = models::jn(e, QStringLiteral("position"))) {
            f.points << 101 - *p;
            if (!start)
                start = p;
        }
    }
    f.hasFirst = !entries.isEmpty();
    f.hasLatest = !entries.isEmpty();
    if (!entries.isEmpty()) {
        const QJsonObject &first = entries.first();
        const QJsonObject &latest = entries.last();
        f.firstDate = first.value(QStringLiteral("date"));
        f.lastDate = latest.value(QStringLiteral("date"));
        f.current = models::jn(latest, QStringLiteral("position"));
        f.url = models::jsn(latest, QStringLiteral("url"));
        f.aiOverview = models::jb(latest, QStringLiteral("aiOverview"));
        f.aiCited = models::jb(latest, QStringLiteral("aiCited"));
    }
    if (start && f.current && *start != 0 && *f.current != 0)
        f.change = (*start - *f.current) / *start * 100;
    f.intent = models::js(history.keyword(), QStringLiteral("intent"));
    return f;
}

} // namespace qm::keyword_rows
