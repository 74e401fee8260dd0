/*
 * Holds the keyword screens' calculations: ordering and searching the rows, splitting typed
 * keywords, printing numbers and working out the history figures. KeywordIndex sorts once when it
 * is made and folds the keywords at the first search that isn't empty; later searches only walk
 * the stored order. Results are places in the index's own rows, so they mean something only
 * together with that index.
 */
#include "features/sites/keyword_rows.h"
#include "core/api/models.h"
#include "core/format.h"
#include "core/text_fold.h"
#include "features/shared/row_order.h"
#include <QRegularExpression>
#include <cmath>
#include <functional>

namespace qm::keyword_rows {

KeywordIndex::KeywordIndex(api::JsonRows rows) : m_rows(std::move(rows))
{
    QList<double> positions;
    positions.reserve(m_rows.size());
    // For positions 5, none and 2 the keys are 5, 999 and 2, which gives the order 2, 0, 1; equal
    // positions keep the reply's order.
    for (int i = 0; i < m_rows.size(); ++i)
        positions << m_rows.number(i, QLatin1String("position")).value_or(999);
    m_order = screens::stableOrder(positions, std::less<>());
}

namespace {

api::JsonRows rowsOf(const QList<KeywordRow> &rows)
{
    QList<QJsonObject> out;
    out.reserve(rows.size());
    for (const KeywordRow &r : rows)
        out << r.json();
    return api::JsonRows::of(out);
}

} // namespace

KeywordIndex::KeywordIndex(const QList<KeywordRow> &rows) : KeywordIndex(rowsOf(rows)) {}

// Only the latest index is kept, so asking for a different reply replaces it; holders of the old
// one keep it alive through their shared pointer.
std::shared_ptr<const KeywordIndex> KeywordIndex::of(const api::JsonRows &rows)
{
    // The rows the index was made of: the same reply compares without decoding.
    static std::shared_ptr<const KeywordIndex> last;
    if (!last || last->rows() != rows)
        last = std::make_shared<const KeywordIndex>(rows);
    return last;
}

QList<int> KeywordIndex::visible(const QString &search) const
{
    const QString query = text::searchFold(search);
    if (query.isEmpty())
        return m_order;
    // Filled from a const method and without a lock, so an index shared through of() has to stay
    // on one thread.
    if (!m_folded) {
        m_folded.emplace();
        m_folded->reserve(m_rows.size());
        for (int i = 0; i < m_rows.size(); ++i)
            m_folded->append(text::searchFold(m_rows.firstText(i, {QLatin1String("keyword")})));
    }
    // Kept in the order's sequence: a stable sort of the kept rows gives the same.
    QList<int> out;
    // m_folded is in the rows' sequence, not the sorted one, hence the lookup by i.
    for (int i : m_order)
        if ((*m_folded)[i].contains(query))
            out << i;
    return out;
}

QList<KeywordRow> KeywordIndex::visibleRows(const QString &search) const
{
    QList<KeywordRow> out;
    for (int i : visible(search))
        out << row(i);
    return out;
}

QList<KeywordRow> visibleRows(const QList<KeywordRow> &rows, const QString &search) { return KeywordIndex(rows).visibleRows(search); }

QStringList splitKeywords(const QString &text)
{
    static const QRegularExpression sep(QStringLiteral("\n|,"));
    QStringList out;
    // "seo tools, ,rank" gives "seo tools" and "rank". Trimming also removes the carriage return
    // of a Windows line break; duplicates stay.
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
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
    return QString::number(*value, 'g', 15);
}

HistoryFigures historyFigures(const KeywordHistory &history)
{
    HistoryFigures f;
    const QList<QJsonObject> entries = history.history();
    std::optional<double> start;
    // Entries are taken to run from oldest to latest. Start is the first position that reads as a
    // number, which need not be in the first entry.
    for (const QJsonObject &e : entries) {
        if (const auto p = models::jn(e, QStringLiteral("position"))) {
            // Turned over so that a better rank draws higher: position 1 becomes 100, position 100
            // becomes 1.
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
    // From 8 to 6 gives (8 - 6) / 8 * 100 = 25, so a positive change is an improvement. A zero on
    // either side leaves it unset, which also avoids dividing by zero.
    if (start && f.current && *start != 0 && *f.current != 0)
        f.change = (*start - *f.current) / *start * 100;
    f.intent = models::js(history.keyword(), QStringLiteral("intent"));
    return f;
}

} // namespace qm::keyword_rows
