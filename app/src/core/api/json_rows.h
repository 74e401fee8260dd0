#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace qm::api {

// The map elements of one list in a reply, kept as the reply's bytes: one pass over the
// body checks its brackets and strings and notes where each element begins and ends, and
// an element is decoded only when it is asked for. A list of ten thousand rows shows its
// first rows without decoding the rest. Cheap to copy; the bytes are shared.
class JsonRows {
public:
    JsonRows() = default;
    // The elements of the list that is the body (the envelope's "data" when the body is a
    // map with "ok"), or that is its member `member`; no rows when there is no list there.
    // None when QJsonDocument would not read the bytes, a bare text or number aside (no
    // rows); of a member named twice, the last counts. Where the members
    // `indexed` of each row stand is noted on the way, so that reading them (member,
    // firstOf) takes no pass over the row: for what a screen reads of every row.
    static std::optional<JsonRows> scan(QByteArray bytes, const QString &member = {}, const QStringList &indexed = {});
    // The same for several members of the body's map, in one pass; the map's other members
    // decoded beside them (a count, a total).
    struct Lists {
        QList<JsonRows> rows; // by `members`
        QJsonObject others;
    };
    static std::optional<Lists> scanEach(QByteArray bytes, const QStringList &members, const QStringList &indexed = {});
    // Rows already decoded (a test's data, a list built by the client).
    static JsonRows of(const QList<QJsonObject> &rows);

    int size() const { return m_spans ? int(m_spans->size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    // Row `i` decoded; {} when it does not decode.
    QJsonObject at(int i) const;
    QJsonObject operator[](int i) const { return at(i); }
    // Member `key` of row `i`, decoding that member alone; undefined when it is missing.
    QJsonValue member(int i, QLatin1String key) const;
    // The first of `keys` that row `i` has with a value other than null, read in one pass
    // over the row; undefined when it has none.
    QJsonValue firstOf(int i, std::initializer_list<QLatin1String> keys) const;
    // The same as text (models::textOf), "" when there is none; a plain string is read
    // without making a QJsonValue of it.
    QString firstText(int i, std::initializer_list<QLatin1String> keys) const;
    // The same text of every row as the reply's bytes (UTF-8), copied nowhere: an empty view
    // for a row that has none of `keys`; none where the value is no string or is written with
    // escapes, which firstText decodes. For a pass over every row that only compares.
    std::vector<std::optional<QByteArrayView>> firstRawTexts(std::initializer_list<QLatin1String> keys) const;
    // The same handed over row by row, in order, kept nowhere: for a pass that keeps little
    // of them.
    using RawTextVisit = std::function<void(int row, const std::optional<QByteArrayView> &text)>;
    void eachFirstRawText(std::initializer_list<QLatin1String> keys, const RawTextVisit &visit) const;
    // Member `key` of row `i` as a number (models::numberOf), none when it is none; a plain
    // number is read without making a QJsonValue of it, as equal to QJsonDocument's.
    std::optional<double> number(int i, QLatin1String key) const;
    // Every row decoded.
    QList<QJsonObject> toList() const;
    // Takes out the rows `drop` is true for (by their index); how many went.
    int removeIf(const std::function<bool(int index)> &drop);

    // The same rows, byte for byte as the service wrote them.
    friend bool operator==(const JsonRows &a, const JsonRows &b);

private:
    struct Span {
        qsizetype begin;
        qsizetype end;
    };
    // Where the value of the first of `keys` that row `i` has stands (see firstOf).
    Span firstSpan(int i, std::initializer_list<QLatin1String> keys) const;
    // The text of a string written without escapes, as firstRawText.
    std::optional<QByteArrayView> rawTextAt(Span at) const;
    // The value of indexed member k of row i, {-1, -1} when missing.
    Span indexedAt(int i, qsizetype k) const { return (*m_index)[size_t(i) * size_t(m_indexed.size()) + size_t(k)]; }

    QByteArray m_bytes;
    std::shared_ptr<const std::vector<Span>> m_spans;
    QList<QByteArray> m_indexed;
    std::shared_ptr<const std::vector<Span>> m_index; // rows x indexed members
};

} // namespace qm::api
