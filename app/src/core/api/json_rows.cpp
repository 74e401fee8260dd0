#include "core/api/json_rows.h"
#include "core/api/models.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <functional>

namespace qm::api {

namespace {

// A reader over the body that skips values while checking them against JSON's grammar
// (as QJsonDocument would, nesting as deep as it allows), decoding nothing.
class Scanner {
public:
    Scanner(const char *b, qsizetype n) : m_b(b), m_n(n) {}

    qsizetype space(qsizetype i) const
    {
        while (i < m_n && (m_b[i] == ' ' || m_b[i] == '\n' || m_b[i] == '\r' || m_b[i] == '\t'))
            ++i;
        return i;
    }

    // The end of the string that starts at `i` (a '"'), -1 when it is malformed.
    qsizetype string(qsizetype i) const
    {
        // The characters a string's text runs over, skipped a run at a time.
        static const auto plain = [] {
            std::array<bool, 256> t{};
            for (int c = 0x20; c < 256; ++c)
                t[size_t(c)] = c != '"' && c != '\\';
            return t;
        }();
        for (++i; i < m_n; ++i) {
            while (i < m_n && plain[static_cast<unsigned char>(m_b[i])])
                ++i;
            if (i >= m_n)
                return -1;
            const char c = m_b[i];
            if (c == '"')
                return i + 1;
            if (static_cast<unsigned char>(c) < 0x20)
                return -1;
            if (c != '\\')
                continue;
            if (++i >= m_n)
                return -1;
            switch (m_b[i]) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't': break;
            case 'u':
                for (int k = 0; k < 4; ++k)
                    if (++i >= m_n || !std::isxdigit(static_cast<unsigned char>(m_b[i])))
                        return -1;
                break;
            default: return -1;
            }
        }
        return -1;
    }

    // The end of the value that starts at `i`, -1 when it is malformed.
    qsizetype value(qsizetype i, int depth = 0) const
    {
        if (i >= m_n)
            return -1;
        const char c = m_b[i];
        if (c == '"')
            return string(i);
        if (c == '{' || c == '[') {
            if (depth >= kMaxDepth)
                return -1;
            if (c == '{')
                return members(i, [this, depth](qsizetype, qsizetype, qsizetype v) { return value(v, depth + 1); });
            return elements(i, [this, depth](qsizetype e) { return value(e, depth + 1); });
        }
        if (c == 't')
            return literal(i, "true");
        if (c == 'f')
            return literal(i, "false");
        if (c == 'n')
            return literal(i, "null");
        return number(i);
    }

    // Calls `member(keyBegin, keyEnd, valueBegin)` for each member of the map at `i`; it
    // returns the value's end (-1: malformed). The end of the map, -1 when malformed.
    template <class F>
    qsizetype members(qsizetype i, F &&member) const
    {
        i = space(i + 1);
        if (i < m_n && m_b[i] == '}')
            return i + 1;
        while (i < m_n) {
            if (m_b[i] != '"')
                return -1;
            const qsizetype keyBegin = i;
            const qsizetype keyEnd = string(i);
            if (keyEnd < 0)
                return -1;
            i = space(keyEnd);
            if (i >= m_n || m_b[i] != ':')
                return -1;
            i = member(keyBegin, keyEnd, space(i + 1));
            if (i < 0)
                return -1;
            i = space(i);
            if (i < m_n && m_b[i] == '}')
                return i + 1;
            if (i >= m_n || m_b[i] != ',')
                return -1;
            i = space(i + 1);
        }
        return -1;
    }

    // Calls `element(begin)` for each element of the list at `i`; it returns the
    // element's end. The end of the list, -1 when malformed.
    template <class F>
    qsizetype elements(qsizetype i, F &&element) const
    {
        i = space(i + 1);
        if (i < m_n && m_b[i] == ']')
            return i + 1;
        while (i < m_n) {
            i = element(i);
            if (i < 0)
                return -1;
            i = space(i);
            if (i < m_n && m_b[i] == ']')
                return i + 1;
            if (i >= m_n || m_b[i] != ',')
                return -1;
            i = space(i + 1);
        }
        return -1;
    }

    // The key of a member as written (between its quotes) is `key`.
    bool keyIs(qsizetype keyBegin, qsizetype keyEnd, QLatin1String key) const
    {
        return keyEnd - keyBegin - 2 == key.size() && std::memcmp(m_b + keyBegin + 1, key.data(), size_t(key.size())) == 0;
    }
    bool keyIs(qsizetype keyBegin, qsizetype keyEnd, const QByteArray &key) const
    {
        return keyIs(keyBegin, keyEnd, QLatin1String(key.constData(), key.size()));
    }

    char at(qsizetype i) const { return i < m_n ? m_b[i] : '\0'; }

private:
    qsizetype literal(qsizetype i, const char *word) const
    {
        const qsizetype len = qsizetype(std::strlen(word));
        return i + len <= m_n && std::memcmp(m_b + i, word, size_t(len)) == 0 ? i + len : -1;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    qsizetype number(qsizetype i) const
    {
        const auto digits = [this](qsizetype j) {
            const qsizetype from = j;
            while (j < m_n && m_b[j] >= '0' && m_b[j] <= '9')
                ++j;
            return j > from ? j : -1;
        };
        if (i < m_n && m_b[i] == '-')
            ++i;
        if (i < m_n && m_b[i] == '0')
            ++i;
        else if ((i = digits(i)) < 0)
            return -1;
        if (i < m_n && m_b[i] == '.' && (i = digits(i + 1)) < 0)
            return -1;
        if (i < m_n && (m_b[i] == 'e' || m_b[i] == 'E')) {
            ++i;
            if (i < m_n && (m_b[i] == '+' || m_b[i] == '-'))
                ++i;
            if ((i = digits(i)) < 0)
                return -1;
        }
        return i;
    }

    // QJsonDocument's limit.
    static constexpr int kMaxDepth = 1024;
    const char *m_b;
    qsizetype m_n;
};

QJsonValue decodeValue(const char *b, qsizetype begin, qsizetype end)
{
    const qsizetype len = end - begin;
    if (len >= 2 && b[begin] == '"' && std::memchr(b + begin, '\\', size_t(len)) == nullptr)
        return QString::fromUtf8(b + begin + 1, len - 2);
    if (len == 4 && std::memcmp(b + begin, "null", 4) == 0)
        return QJsonValue(QJsonValue::Null);
    const QByteArray wrapped = '[' + QByteArray(b + begin, len) + ']';
    return QJsonDocument::fromJson(wrapped).array().at(0);
}

} // namespace

std::optional<JsonRows> JsonRows::scan(QByteArray bytes, const QString &member, const QStringList &indexed)
{
    std::optional<Lists> each = scanEach(std::move(bytes), member.isEmpty() ? QStringList() : QStringList{member}, indexed);
    if (!each)
        return std::nullopt;
    return each->rows.first();
}

std::optional<JsonRows::Lists> JsonRows::scanEach(QByteArray bytes, const QStringList &members, const QStringList &indexed)
{
    const Scanner s(bytes.constData(), bytes.size());
    QList<QByteArray> keys;
    for (const QString &k : members)
        keys << k.toUtf8();
    QList<QByteArray> wanted;
    for (const QString &k : indexed)
        wanted << k.toUtf8();
    // The list itself when no member is named.
    const size_t lists = size_t(std::max<qsizetype>(1, keys.size()));
    std::vector<std::vector<Span>> spans(lists);
    std::vector<std::vector<Span>> index(lists);
    // The other members of the map that holds the lists: key and value.
    std::vector<std::pair<Span, Span>> others;

    const auto list = [&](qsizetype i, size_t k) {
        std::vector<Span> &out = spans[k];
        std::vector<Span> &at = index[k];
        return s.elements(i, [&](qsizetype begin) {
            if (s.at(begin) != '{')
                return s.value(begin);
            const size_t row = at.size();
            at.resize(row + size_t(wanted.size()), Span{-1, -1});
            const qsizetype end = s.members(begin, [&](qsizetype keyBegin, qsizetype keyEnd, qsizetype v) {
                const qsizetype valueEnd = s.value(v, 1);
                for (qsizetype w = 0; w < wanted.size(); ++w)
                    if (s.keyIs(keyBegin, keyEnd, wanted[w]) && at[row + size_t(w)].begin < 0)
                        at[row + size_t(w)] = {v, valueEnd};
                return valueEnd;
            });
            if (end >= 0)
                out.push_back({begin, end});
            return end;
        });
    };
    // The value at `i` that holds the lists: they are noted, the rest only checked. The
    // value's end, -1 when malformed.
    const auto locate = [&](qsizetype i) -> qsizetype {
        if (keys.isEmpty())
            return s.at(i) == '[' ? list(i, 0) : s.value(i);
        if (s.at(i) != '{')
            return s.value(i);
        others.clear();
        return s.members(i, [&](qsizetype keyBegin, qsizetype keyEnd, qsizetype v) {
            for (qsizetype k = 0; k < keys.size(); ++k)
                if (s.at(v) == '[' && s.keyIs(keyBegin, keyEnd, keys[k])) {
                    // Of a member named twice, the last counts.
                    spans[size_t(k)].clear();
                    index[size_t(k)].clear();
                    return list(v, size_t(k));
                }
            const qsizetype end = s.value(v);
            others.push_back({{keyBegin, keyEnd}, {v, end}});
            return end;
        });
    };

    const qsizetype start = s.space(0);
    qsizetype end = -1;
    bool enveloped = false;
    if (s.at(start) == '{') {
        // The envelope: the lists are below "data" when the map has "ok", wherever it stands.
        static const QByteArray ok("ok"), data("data");
        end = s.members(start, [&](qsizetype keyBegin, qsizetype keyEnd, qsizetype v) {
            enveloped = enveloped || s.keyIs(keyBegin, keyEnd, ok);
            return s.keyIs(keyBegin, keyEnd, data) ? locate(v) : s.value(v);
        });
        if (end >= 0 && !enveloped) {
            for (size_t k = 0; k < lists; ++k) {
                spans[k].clear();
                index[k].clear();
            }
            end = locate(start);
        }
    } else {
        end = locate(start);
    }
    if (end < 0 || s.space(end) != bytes.size())
        return std::nullopt;
    Lists out;
    for (const auto &[key, value] : others)
        out.others.insert(decodeValue(bytes.constData(), key.begin, key.end).toString(),
                          decodeValue(bytes.constData(), value.begin, value.end));
    for (size_t k = 0; k < lists; ++k) {
        JsonRows rows;
        rows.m_bytes = bytes;
        rows.m_spans = std::make_shared<const std::vector<Span>>(std::move(spans[k]));
        rows.m_indexed = wanted;
        rows.m_index = std::make_shared<const std::vector<Span>>(std::move(index[k]));
        out.rows.append(std::move(rows));
    }
    return out;
}

JsonRows JsonRows::of(const QList<QJsonObject> &rows)
{
    QJsonArray array;
    for (const QJsonObject &row : rows)
        array.append(row);
    return *scan(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QJsonObject JsonRows::at(int i) const
{
    if (i < 0 || i >= size())
        return {};
    const Span &span = (*m_spans)[size_t(i)];
    return QJsonDocument::fromJson(QByteArray::fromRawData(m_bytes.constData() + span.begin, span.end - span.begin)).object();
}

QJsonValue JsonRows::member(int i, QLatin1String key) const { return firstOf(i, {key}); }

JsonRows::Span JsonRows::firstSpan(int i, std::initializer_list<QLatin1String> keys) const
{
    if (i < 0 || i >= size())
        return {-1, -1};
    const Span &row = (*m_spans)[size_t(i)];
    const char *b = m_bytes.constData();
    const Scanner s(b, m_bytes.size());
    // Where each key's value stands in the row: noted by the scan, else found in one pass.
    QVarLengthArray<Span, 4> found(qsizetype(keys.size()), Span{-1, -1});
    bool indexed = true;
    qsizetype k = 0;
    for (const QLatin1String key : keys) {
        // Byte for byte: QByteArray == QLatin1String would make a QString of each.
        const auto at = std::find_if(m_indexed.cbegin(), m_indexed.cend(), [key](const QByteArray &w) {
            return w.size() == key.size() && std::memcmp(w.constData(), key.data(), size_t(key.size())) == 0;
        });
        if (at == m_indexed.cend()) {
            indexed = false;
            break;
        }
        found[k++] = indexedAt(i, at - m_indexed.cbegin());
    }
    if (!indexed) {
        std::fill(found.begin(), found.end(), Span{-1, -1});
        s.members(row.begin, [&](qsizetype keyBegin, qsizetype keyEnd, qsizetype v) {
            const qsizetype end = s.value(v);
            qsizetype n = 0;
            for (const QLatin1String key : keys) {
                if (found[n].begin < 0 && s.keyIs(keyBegin, keyEnd, key))
                    found[n] = {v, end};
                ++n;
            }
            return end;
        });
    }
    // A single key is read as it is, null too.
    const bool one = keys.size() == 1;
    for (const Span &at : found)
        if (at.begin >= 0 && (one || at.end - at.begin != 4 || std::memcmp(b + at.begin, "null", 4) != 0))
            return at;
    return {-1, -1};
}

QJsonValue JsonRows::firstOf(int i, std::initializer_list<QLatin1String> keys) const
{
    const Span at = firstSpan(i, keys);
    return at.begin < 0 ? QJsonValue(QJsonValue::Undefined) : decodeValue(m_bytes.constData(), at.begin, at.end);
}

QString JsonRows::firstText(int i, std::initializer_list<QLatin1String> keys) const
{
    const Span at = firstSpan(i, keys);
    if (at.begin < 0)
        return {};
    const char *b = m_bytes.constData();
    const qsizetype len = at.end - at.begin;
    if (b[at.begin] == '"' && std::memchr(b + at.begin, '\\', size_t(len)) == nullptr)
        return QString::fromUtf8(b + at.begin + 1, len - 2);
    return models::textOf(decodeValue(b, at.begin, at.end));
}

QList<QJsonObject> JsonRows::toList() const
{
    QList<QJsonObject> out;
    out.reserve(size());
    for (int i = 0; i < size(); ++i)
        out.append(at(i));
    return out;
}

int JsonRows::removeIf(const std::function<bool(int index)> &drop)
{
    auto kept = std::make_shared<std::vector<Span>>();
    auto keptIndex = std::make_shared<std::vector<Span>>();
    kept->reserve(size_t(size()));
    const size_t width = size_t(m_indexed.size());
    for (int i = 0; i < size(); ++i) {
        if (drop(i))
            continue;
        kept->push_back((*m_spans)[size_t(i)]);
        for (size_t w = 0; w < width; ++w)
            keptIndex->push_back((*m_index)[size_t(i) * width + w]);
    }
    const int gone = size() - int(kept->size());
    if (gone > 0) {
        m_spans = std::move(kept);
        m_index = std::move(keptIndex);
    }
    return gone;
}

bool operator==(const JsonRows &a, const JsonRows &b)
{
    // The same rows as written: nothing is decoded to compare two replies.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const JsonRows::Span &x = (*a.m_spans)[size_t(i)];
        const JsonRows::Span &y = (*b.m_spans)[size_t(i)];
        if (x.end - x.begin != y.end - y.begin
            || std::memcmp(a.m_bytes.constData() + x.begin, b.m_bytes.constData() + y.begin, size_t(x.end - x.begin)) != 0)
            return false;
    }
    return true;
}

} // namespace qm::api
