#pragma once
#include "core/api/json_rows.h"
#include "core/api/models_site_data.h"
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The keyword screens' small rules, kept apart from the widgets.
namespace qm::keyword_rows {

// The rows whose keyword holds the search text (both folded by text::searchFold, not
// trimmed), by position;
// a row without a position counts as 999.
QList<KeywordRow> visibleRows(const QList<KeywordRow> &rows, const QString &search);

// The same for one reply's rows, worked out once from the members the reply's scan
// indexed: the order by position, and the folded keywords at the first search, so that a
// keystroke reads no JSON and folds only the query. Rows are decoded only when read.
class KeywordIndex {
public:
    explicit KeywordIndex(api::JsonRows rows);
    explicit KeywordIndex(const QList<KeywordRow> &rows);
    // The index of one keywords reply, shared with the last screen that showed the same
    // reply (the cell's cached value when the page is opened again).
    static std::shared_ptr<const KeywordIndex> of(const api::JsonRows &rows);
    QList<KeywordRow> visibleRows(const QString &search) const;
    // The same as places in rows(): a keystroke copies no row.
    QList<int> visible(const QString &search) const;
    const api::JsonRows &rows() const { return m_rows; }
    KeywordRow row(int i) const { return KeywordRow(m_rows.at(i)); }

private:
    api::JsonRows m_rows;
    mutable std::optional<QList<QString>> m_folded;
    QList<int> m_order;
};
// The add field's text split at line breaks and commas, each piece trimmed, empty ones dropped.
QStringList splitKeywords(const QString &text);
// A number's own text, without grouping or locale (3, 2.5); "—" for none.
QString plainNumber(std::optional<double> value);

// What the history screen works out of the history reply.
struct HistoryFigures {
    QList<double> points; // 101 − position for every entry whose position reads as a number
    std::optional<double> current;
    std::optional<double> change; // percent, (start − current) ÷ start × 100
    QJsonValue firstDate;         // "date" of the first entry, as sent
    QJsonValue lastDate;          // "date" of the last entry
    bool hasLatest = false;
    bool hasFirst = false;
    std::optional<QString> url;
    bool aiOverview = false;
    bool aiCited = false;
    QString intent;
};
HistoryFigures historyFigures(const KeywordHistory &history);

} // namespace qm::keyword_rows
