#include "core/api/json_rows.h"
#include "core/api/models.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <functional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm::api {

namespace {

QJsonValue decodeValue(const char *b, qsizetype begin, qsizetype end);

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
        // The characters a string's text runs over, skipped a run at a time. Control
        // characters too: JSON forbids them raw, but QJsonDocument reads them.
        static const auto plain = [] {
            std::array<bool, 256> t{};
            for (int c = 0; c < 0x80; ++c)
                t[size_t(c)] = c != '"' && c != '\\';
            return t;
        }();
        for (++i; i < m_n; ++i) {
            i = plainRun(i);
            while (i < m_n && plain[static_cast<unsigned char>(m_b[i])])
                ++i;
            if (i >= m_n)
                return -1;
            const char c = m_b[i];
            if (c == '"')
                return i + 1;
            if (static_cast<unsigned char>(c) >= 0x80) {
                // Most text past ASCII in the service's replies is two bytes a letter.
                const auto lead = static_cast<unsigned char>(c);
                if (lead >= 0xC2 && lead <= 0xDF && i + 1 < m_n && (static_cast<unsigned char>(m_b[i + 1]) & 0xC0) == 0x80) {
                    ++i;
                    continue;
                }
                // QJsonDocument rejects the whole document for it, so must we: a row
                // that fails to decode later would show as an empty one.
                const qsizetype next = utf8(i);
                if (next < 0)
                    return -1;
                i = next - 1;
                continue;
            }
            if (c != '\\')
                continue;
            if (++i >= m_n)
                return -1;
            // Any character may be escaped, as QJsonDocument reads it ("\x" is "x"); a
            // \u takes four hex digits.
            if (m_b[i] == 'u')
                for (int k = 0; k < 4; ++k)
                    if (++i >= m_n || !std::isxdigit(static_cast<unsigned char>(m_b[i])))
                        return -1;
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

    // Calls `member(keyBegin, keyEnd, valueBegin)` for each member of the object at `i`; it
    // returns the value's end. The end of the object, -1 when malformed.
    template <class F>
    qsizetype members(qsizetype i, F &&member) const
    {
        return sequence(i, '}', [&](qsizetype at) -> qsizetype {
            if (m_b[at] != '"')
                return -1;
            const qsizetype keyEnd = string(at);
            if (keyEnd < 0)
                return -1;
            const qsizetype colon = space(keyEnd);
            if (colon >= m_n || m_b[colon] != ':')
                return -1;
            return member(at, keyEnd, space(colon + 1));
        });
    }

    // Calls `element(begin)` for each element of the list at `i`; it returns the
    // element's end. The end of the list, -1 when malformed.
    template <class F>
    qsizetype elements(qsizetype i, F &&element) const
    {
        return sequence(i, ']', element);
    }

    // The items of the object or list at `i`, up to `close`: `item(begin)` reads one and
    // returns its end. The end of the sequence, -1 when malformed.
    template <class F>
    qsizetype sequence(qsizetype i, char close, F &&item) const
    {
        i = space(i + 1);
        if (i < m_n && m_b[i] == close)
            return i + 1;
        while (i < m_n) {
            i = item(i);
            if (i < 0)
                return -1;
            i = space(i);
            if (i < m_n && m_b[i] == close)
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
        // Asked of every member of every row for each indexed key: decided by the length
        // where it can be. An escape only makes a key longer than its text.
        const char *text = m_b + keyBegin + 1;
        const qsizetype len = keyEnd - keyBegin - 2;
        if (len < key.size())
            return false;
        // Of the same length, an escaped key is shorter than its text.
        if (len == key.size())
            return std::memcmp(text, key.data(), size_t(len)) == 0 && std::memchr(text, '\\', size_t(len)) == nullptr;
        // Longer, it is the same key only when escaped, and then it begins as the key does or
        // with its escape.
        if (key.isEmpty() || (text[0] != key.data()[0] && text[0] != '\\'))
            return false;
        if (std::memchr(text, '\\', size_t(len)) == nullptr)
            return false;
        // Escaped ("n\u0061me"), it is the same key to QJsonObject.
        return decodeValue(m_b, keyBegin, keyEnd).toString().toUtf8() == QByteArrayView(key.data(), key.size());
    }
    bool keyIs(qsizetype keyBegin, qsizetype keyEnd, const QByteArray &key) const
    {
        return keyIs(keyBegin, keyEnd, QLatin1String(key.constData(), key.size()));
    }

    char at(qsizetype i) const { return i < m_n ? m_b[i] : '\0'; }

private:
    // Past the text of a string that holds no '"' or '\\', sixteen bytes at a time where the
    // processor can: its ASCII, and the two-byte letters of a block that has no other bytes
    // past ASCII; the rest of the text is read a byte at a time.
    qsizetype plainRun(qsizetype i) const
    {
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i slash = _mm_set1_epi8('\\');
        // As signed bytes: a lead of two is 0xC2-0xDF, a byte that continues 0x80-0xBF.
        const __m128i aboveC1 = _mm_set1_epi8(char(0xC1));
        const __m128i belowE0 = _mm_set1_epi8(char(0xE0));
        const __m128i belowC0 = _mm_set1_epi8(char(0xC0));
        while (i + 16 <= m_n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_b + i));
            const unsigned special = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, slash))));
            if (const unsigned high = unsigned(_mm_movemask_epi8(v)); high != 0) {
                const unsigned lead = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, aboveC1), _mm_cmplt_epi8(v, belowE0))));
                const unsigned next = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(v, belowC0)));
                // Every byte past ASCII a lead or the byte after one, and every byte after a lead
                // one that continues (a lead last in the block has none in it).
                const unsigned odd = (high & ~(lead | (lead << 1))) | ((lead << 1) & ~next);
                if (odd != 0)
                    return i + __builtin_ctz(special | high);
            }
            if (special != 0)
                return i + __builtin_ctz(special);
            i += 16;
        }
#endif
        return i;
    }

    qsizetype literal(qsizetype i, const char *word) const
    {
        const qsizetype len = qsizetype(std::strlen(word));
        return i + len <= m_n && std::memcmp(m_b + i, word, size_t(len)) == 0 ? i + len : -1;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, but as QJsonDocument reads it: a
    // run of digits may be missing ("1.", ".5"; not all of them), and a number is what a
    // double can hold (not 1e400). Only a number with a run missing, an exponent or very
    // many digits can fail that, so only those are converted.
    qsizetype number(qsizetype i) const
    {
        const auto digits = [this](qsizetype j) {
            while (j < m_n && m_b[j] >= '0' && m_b[j] <= '9')
                ++j;
            return j;
        };
        const qsizetype begin = i;
        if (at(i) == '-')
            ++i;
        bool plain = true;
        if (at(i) == '0') {
            ++i;
        } else {
            const qsizetype from = i;
            plain = (i = digits(i)) > from;
        }
        if (at(i) == '.') {
            const qsizetype from = ++i;
            plain = (i = digits(i)) > from && plain;
        }
        if (at(i) == 'e' || at(i) == 'E') {
            plain = false;
            ++i;
            if (at(i) == '+' || at(i) == '-')
                ++i;
            i = digits(i);
        }
        if (!plain || i - begin > 300) {
            bool ok = false;
            QByteArray::fromRawData(m_b + begin, i - begin).toDouble(&ok);
            if (!ok)
                return -1;
        }
        return i;
    }

    // The end of the UTF-8 sequence that starts at `i` (a byte >= 0x80), -1 when it is
    // malformed: cut short, overlong, a surrogate or past U+10FFFF.
    qsizetype utf8(qsizetype i) const
    {
        const auto byte = [this](qsizetype j) { return static_cast<unsigned char>(m_b[j]); };
        const unsigned char lead = byte(i);
        qsizetype len = 0;
        unsigned char low = 0x80, high = 0xBF; // the second byte's range
        if (lead >= 0xC2 && lead <= 0xDF) {
            len = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            len = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            len = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return -1;
        }
        if (i + len > m_n || byte(i + 1) < low || byte(i + 1) > high)
            return -1;
        for (qsizetype k = 2; k < len; ++k)
            if ((byte(i + k) & 0xC0) != 0x80)
                return -1;
        return i + len;
    }

    // QJsonDocument's limit.
    static constexpr int kMaxDepth = 1024;
    const char *m_b;
    qsizetype m_n;
};

// The string from `begin` (its '"') to `end`, escapes and all, decoded in one pass:
// QJsonDocument appends such a string a character at a time. None for what only it reads
// as it does: an escaped surrogate (a lone one stays one) or an escaped byte past ASCII.
std::optional<QString> unescaped(const char *b, qsizetype begin, qsizetype end)
{
    QByteArray utf8;
    utf8.reserve(end - begin);
    const qsizetype last = end - 1; // the closing '"'
    for (qsizetype i = begin + 1; i < last;) {
        const void *slash = std::memchr(b + i, '\\', size_t(last - i));
        const qsizetype stop = slash ? static_cast<const char *>(slash) - b : last;
        utf8.append(b + i, stop - i);
        if (stop >= last)
            break;
        const char c = b[stop + 1];
        i = stop + 2;
        switch (c) {
        case 'b': utf8 += '\b'; break;
        case 'f': utf8 += '\f'; break;
        case 'n': utf8 += '\n'; break;
        case 'r': utf8 += '\r'; break;
        case 't': utf8 += '\t'; break;
        case 'u': {
            const uint code = QByteArray::fromRawData(b + i, 4).toUInt(nullptr, 16);
            if (code >= 0xD800 && code <= 0xDFFF)
                return std::nullopt;
            utf8 += QString(QChar(char16_t(code))).toUtf8();
            i += 4;
            break;
        }
        default:
            // Any other character stands for itself.
            if (static_cast<unsigned char>(c) >= 0x80)
                return std::nullopt;
            utf8 += c;
        }
    }
    return QString::fromUtf8(utf8);
}

QJsonValue decodeValue(const char *b, qsizetype begin, qsizetype end)
{
    const qsizetype len = end - begin;
    if (len >= 2 && b[begin] == '"') {
        if (std::memchr(b + begin, '\\', size_t(len)) == nullptr)
            return QString::fromUtf8(b + begin + 1, len - 2);
        if (std::optional<QString> text = unescaped(b, begin, end))
            return *text;
    }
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
    qsizetype shortest = 0; // of the keys wanted: a member's key shorter is none of them
    for (const QString &k : indexed) {
        wanted << k.toUtf8();
        shortest = wanted.size() == 1 ? wanted.last().size() : std::min(shortest, wanted.last().size());
    }
    // The list itself when no member is named.
    const size_t lists = size_t(std::max<qsizetype>(1, keys.size()));
    std::vector<std::vector<Span>> spans(lists);
    std::vector<std::vector<Span>> index(lists);
    // The other members of the map that holds the lists: key and value.
    std::vector<std::pair<Span, Span>> others;

    // Once a list's first row is read: room for twice as many rows of its size as the rest of
    // the body holds, so that ten thousand rows are not copied on the way as the lists grow,
    // into memory the system hands out anew, page by page. Room not filled is never touched.
    const auto reserveLike = [&](std::vector<Span> &out, std::vector<Span> &at, qsizetype next) {
        const qsizetype row = out.front().end - out.front().begin + 1;
        const size_t rows = out.size() + 2 * size_t((bytes.size() - next) / row) + 16;
        out.reserve(rows);
        at.reserve(rows * size_t(wanted.size()));
    };
    // `depth`: how many lists and maps hold the value at `i`, for the nesting limit.
    const auto list = [&](qsizetype i, size_t k, int depth) {
        std::vector<Span> &out = spans[k];
        std::vector<Span> &at = index[k];
        return s.elements(i, [&](qsizetype begin) {
            if (s.at(begin) != '{')
                return s.value(begin, depth + 1);
            const size_t row = at.size();
            if (out.size() == 1)
                reserveLike(out, at, begin);
            at.resize(row + size_t(wanted.size()), Span{-1, -1});
            const qsizetype end = s.members(begin, [&](qsizetype keyBegin, qsizetype keyEnd, qsizetype v) {
                const qsizetype valueEnd = s.value(v, depth + 2);
                // Of a member named twice, the last counts (as in QJsonObject).
                if (keyEnd - keyBegin - 2 >= shortest)
                    for (qsizetype w = 0; w < wanted.size(); ++w)
                        if (s.keyIs(keyBegin, keyEnd, wanted[w]))
                            at[row + size_t(w)] = {v, valueEnd};
                return valueEnd;
            });
            if (end >= 0)
                out.push_back({begin, end});
            return end;
        });
    };
    // The value at `i` that holds the lists: they are noted, the rest only checked. The
    // value's end, -1 when malformed. Of two such values (a "data" named twice), the
    // last counts.
    const auto locate = [&](qsizetype i, int depth) -> qsizetype {
        for (size_t k = 0; k < lists; ++k) {
            spans[k].clear();
            index[k].clear();
        }
        others.clear();
        if (keys.isEmpty())
            return s.at(i) == '[' ? list(i, 0, depth) : s.value(i, depth);
        if (s.at(i) != '{')
            return s.value(i, depth);
        return s.members(i, [&](qsizetype keyBegin, qsizetype keyEnd, qsizetype v) {
            for (qsizetype k = 0; k < keys.size(); ++k)
                if (s.keyIs(keyBegin, keyEnd, keys[k])) {
                    // Of a member named twice, the last counts, a list or not.
                    spans[size_t(k)].clear();
                    index[size_t(k)].clear();
                    if (s.at(v) == '[')
                        return list(v, size_t(k), depth + 1);
                }
            const qsizetype end = s.value(v, depth + 1);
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
            return s.keyIs(keyBegin, keyEnd, data) ? locate(v, 1) : s.value(v, 1);
        });
        if (end >= 0 && !enveloped)
            end = locate(start, 0);
    } else {
        end = locate(start, 0);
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
                if (s.keyIs(keyBegin, keyEnd, key))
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

std::optional<QByteArrayView> JsonRows::rawTextAt(Span at) const
{
    if (at.begin < 0)
        return QByteArrayView();
    const char *b = m_bytes.constData();
    const qsizetype len = at.end - at.begin;
    if (b[at.begin] != '"' || std::memchr(b + at.begin, '\\', size_t(len)) != nullptr)
        return std::nullopt;
    return QByteArrayView(b + at.begin + 1, len - 2);
}

std::vector<std::optional<QByteArrayView>> JsonRows::firstRawTexts(std::initializer_list<QLatin1String> keys) const
{
    std::vector<std::optional<QByteArrayView>> out;
    out.reserve(size_t(size()));
    eachFirstRawText(keys, [&out](int, const std::optional<QByteArrayView> &text) { out.push_back(text); });
    return out;
}

void JsonRows::eachFirstRawText(std::initializer_list<QLatin1String> keys, const RawTextVisit &visit) const
{
    // Where the scan noted each key, found once for all the rows.
    QVarLengthArray<qsizetype, 4> where;
    for (const QLatin1String key : keys) {
        const auto at = std::find_if(m_indexed.cbegin(), m_indexed.cend(), [key](const QByteArray &w) {
            return w.size() == key.size() && std::memcmp(w.constData(), key.data(), size_t(key.size())) == 0;
        });
        if (at == m_indexed.cend()) {
            where.clear();
            break;
        }
        where.append(at - m_indexed.cbegin());
    }
    const char *b = m_bytes.constData();
    const bool one = keys.size() == 1;
    for (int i = 0; i < size(); ++i) {
        if (where.isEmpty()) {
            visit(i, rawTextAt(firstSpan(i, keys)));
            continue;
        }
        Span found{-1, -1};
        for (const qsizetype k : where) {
            const Span at = indexedAt(i, k);
            // As firstSpan: a single key is read as it is, null too.
            if (at.begin >= 0 && (one || at.end - at.begin != 4 || std::memcmp(b + at.begin, "null", 4) != 0)) {
                found = at;
                break;
            }
        }
        visit(i, rawTextAt(found));
    }
}

QString JsonRows::firstText(int i, std::initializer_list<QLatin1String> keys) const
{
    const Span at = firstSpan(i, keys);
    if (const std::optional<QByteArrayView> raw = rawTextAt(at))
        return QString::fromUtf8(*raw);
    // A text with escapes without a QJsonValue on the way, which would copy it twice more.
    const char *b = m_bytes.constData();
    if (b[at.begin] == '"')
        if (std::optional<QString> text = unescaped(b, at.begin, at.end))
            return *std::move(text);
    return models::textOf(decodeValue(b, at.begin, at.end));
}

std::optional<double> JsonRows::number(int i, QLatin1String key) const
{
    const Span at = firstSpan(i, {key});
    if (at.begin < 0)
        return std::nullopt;
    const char *b = m_bytes.constData();
    const char c = b[at.begin];
    if (c == '-' || (c >= '0' && c <= '9')) {
        // Both round the written number to the nearest real (an integer QJsonDocument keeps
        // whole rounds as its digits do); what this does not read whole goes the long way.
        double d = 0;
        const auto [end, error] = std::from_chars(b + at.begin, b + at.end, d);
        if (error == std::errc() && end == b + at.end)
            return d == 0 ? 0.0 : d; // -0 is the integer 0 there
    }
    return models::numberOf(decodeValue(b, at.begin, at.end));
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
    // Copies of one reply (a cell's value handed on, a memo's key) share their rows: no
    // pass over ten thousand of them to find that out.
    if (a.m_spans == b.m_spans && a.m_bytes.constData() == b.m_bytes.constData())
        return true;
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
