#include "core/ordered_json.h"
#include <QStringDecoder>

namespace qm {

OrderedJson::OrderedJson(bool value) : m_kind(Kind::boolean), m_bool(value) {}
OrderedJson::OrderedJson(const char *text) : m_kind(Kind::string), m_text(QString::fromUtf8(text)) {}
OrderedJson::OrderedJson(QString text) : m_kind(Kind::string), m_text(std::move(text)) {}

OrderedJson OrderedJson::number(QString literal)
{
    OrderedJson v;
    v.m_kind = Kind::number;
    v.m_text = std::move(literal);
    return v;
}

OrderedJson OrderedJson::number(qint64 value) { return number(QString::number(value)); }

OrderedJson OrderedJson::array() { return array(std::vector<OrderedJson>()); }
OrderedJson OrderedJson::object() { return object(std::vector<Member>()); }

OrderedJson OrderedJson::array(std::vector<OrderedJson> items)
{
    OrderedJson v;
    v.m_kind = Kind::array;
    v.m_items = std::move(items);
    return v;
}

OrderedJson OrderedJson::object(std::vector<Member> members)
{
    OrderedJson v;
    v.m_kind = Kind::object;
    for (Member &m : members)
        v.set(m.key, std::move(m.value));
    return v;
}

void OrderedJson::append(OrderedJson item)
{
    if (m_kind != Kind::array)
        *this = array();
    m_items.push_back(std::move(item));
}

const OrderedJson *OrderedJson::find(const QString &key) const
{
    if (m_kind != Kind::object)
        return nullptr;
    for (const Member &m : m_members) {
        if (m.key == key)
            return &m.value;
    }
    return nullptr;
}

void OrderedJson::set(const QString &key, OrderedJson value)
{
    if (m_kind != Kind::object)
        *this = object();
    for (Member &m : m_members) {
        if (m.key == key) {
            m.value = std::move(value);
            return;
        }
    }
    m_members.push_back(Member{key, std::move(value)});
}

bool OrderedJson::remove(const QString &key)
{
    if (m_kind != Kind::object)
        return false;
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        if (it->key == key) {
            m_members.erase(it);
            return true;
        }
    }
    return false;
}

bool OrderedJson::operator==(const OrderedJson &other) const
{
    return m_kind == other.m_kind && m_bool == other.m_bool && m_text == other.m_text && m_items == other.m_items
        && m_members == other.m_members;
}

// ---- reading

namespace {

constexpr int kMaxDepth = 256;

class Parser {
public:
    explicit Parser(const QString &text) : s(text) {}

    std::optional<OrderedJson> document()
    {
        skipSpace();
        OrderedJson value;
        if (!parseValue(value, 0))
            return std::nullopt;
        skipSpace();
        if (i != s.size())
            return fail("unexpected text after the value");
        return value;
    }

    QString error;

private:
    const QString &s;
    qsizetype i = 0;

    std::nullopt_t fail(const char *what)
    {
        if (error.isEmpty())
            error = QStringLiteral("%1 at offset %2").arg(QString::fromLatin1(what)).arg(i);
        return std::nullopt;
    }

    bool failed(const char *what)
    {
        fail(what);
        return false;
    }

    bool atEnd() const { return i >= s.size(); }
    QChar peek() const { return atEnd() ? QChar() : s.at(i); }

    void skipSpace()
    {
        while (!atEnd()) {
            const char16_t c = s.at(i).unicode();
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
                return;
            ++i;
        }
    }

    bool literal(const char *word)
    {
        const QLatin1String w(word);
        if (s.mid(i, w.size()) != w)
            return false;
        i += w.size();
        return true;
    }

    bool parseValue(OrderedJson &out, int depth)
    {
        if (depth > kMaxDepth)
            return failed("nested too deeply");
        if (atEnd())
            return failed("missing value");
        const char16_t c = peek().unicode();
        if (c == u'{')
            return parseObject(out, depth);
        if (c == u'[')
            return parseArray(out, depth);
        if (c == u'"') {
            QString text;
            if (!parseString(text))
                return false;
            out = OrderedJson(std::move(text));
            return true;
        }
        if (c == u'-' || (c >= u'0' && c <= u'9'))
            return parseNumber(out);
        if (literal("true")) {
            out = OrderedJson(true);
            return true;
        }
        if (literal("false")) {
            out = OrderedJson(false);
            return true;
        }
        if (literal("null")) {
            out = OrderedJson();
            return true;
        }
        return failed("unexpected character");
    }

    bool parseObject(OrderedJson &out, int depth)
    {
        ++i; // {
        out = OrderedJson::object();
        skipSpace();
        if (peek() == u'}') {
            ++i;
            return true;
        }
        for (;;) {
            skipSpace();
            if (peek() != u'"')
                return failed("expected a member name");
            QString key;
            if (!parseString(key))
                return false;
            skipSpace();
            if (peek() != u':')
                return failed("expected ':'");
            ++i;
            skipSpace();
            OrderedJson value;
            if (!parseValue(value, depth + 1))
                return false;
            out.set(key, std::move(value));
            skipSpace();
            if (peek() == u',') {
                ++i;
                continue;
            }
            if (peek() == u'}') {
                ++i;
                return true;
            }
            return failed("expected ',' or '}'");
        }
    }

    bool parseArray(OrderedJson &out, int depth)
    {
        ++i; // [
        out = OrderedJson::array();
        skipSpace();
        if (peek() == u']') {
            ++i;
            return true;
        }
        for (;;) {
            skipSpace();
            OrderedJson item;
            if (!parseValue(item, depth + 1))
                return false;
            out.append(std::move(item));
            skipSpace();
            if (peek() == u',') {
                ++i;
                continue;
            }
            if (peek() == u']') {
                ++i;
                return true;
            }
            return failed("expected ',' or ']'");
        }
    }

    static int hexValue(char16_t c)
    {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    }

    bool parseString(QString &out)
    {
        ++i; // opening quote
        for (;;) {
            if (atEnd())
                return failed("unterminated string");
            const char16_t c = s.at(i).unicode();
            if (c == u'"') {
                ++i;
                return true;
            }
            if (c < 0x20)
                return failed("control character in a string");
            if (c != u'\\') {
                out.append(QChar(c));
                ++i;
                continue;
            }
            ++i;
            if (atEnd())
                return failed("unterminated escape");
            const char16_t e = s.at(i).unicode();
            ++i;
            switch (e) {
            case u'"': out.append(u'"'); break;
            case u'\\': out.append(u'\\'); break;
            case u'/': out.append(u'/'); break;
            case u'b': out.append(u'\b'); break;
            case u'f': out.append(u'\f'); break;
            case u'n': out.append(u'\n'); break;
            case u'r': out.append(u'\r'); break;
            case u't': out.append(u'\t'); break;
            case u'u': {
                if (i + 4 > s.size())
                    return failed("short \\u escape");
                int code = 0;
                for (int k = 0; k < 4; ++k) {
                    const int h = hexValue(s.at(i + k).unicode());
                    if (h < 0)
                        return failed("bad \\u escape");
                    code = code * 16 + h;
                }
                i += 4;
                out.append(QChar(char16_t(code)));
                break;
            }
            default: return failed("unknown escape");
            }
        }
    }

    bool digits()
    {
        const qsizetype start = i;
        while (!atEnd() && peek() >= u'0' && peek() <= u'9')
            ++i;
        return i > start;
    }

    bool parseNumber(OrderedJson &out)
    {
        const qsizetype start = i;
        if (peek() == u'-')
            ++i;
        if (peek() == u'0') {
            ++i;
        } else if (!digits()) {
            return failed("bad number");
        }
        if (peek() == u'.') {
            ++i;
            if (!digits())
                return failed("bad number");
        }
        if (peek() == u'e' || peek() == u'E') {
            ++i;
            if (peek() == u'+' || peek() == u'-')
                ++i;
            if (!digits())
                return failed("bad number");
        }
        out = OrderedJson::number(s.mid(start, i - start));
        return true;
    }
};

// ---- writing

void writeString(QString &out, const QString &text)
{
    out.append(u'"');
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar ch = text.at(k);
        const char16_t c = ch.unicode();
        if (ch.isSurrogate()) {
            // A pair passes as it is; a lone half cannot be written as UTF-8, so it stays an escape.
            if (ch.isHighSurrogate() && k + 1 < text.size() && text.at(k + 1).isLowSurrogate()) {
                out.append(ch);
                out.append(text.at(++k));
            } else {
                out.append(QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0')));
            }
            continue;
        }
        switch (c) {
        case u'"': out.append(QLatin1String("\\\"")); break;
        case u'\\': out.append(QLatin1String("\\\\")); break;
        case u'\b': out.append(QLatin1String("\\b")); break;
        case u'\f': out.append(QLatin1String("\\f")); break;
        case u'\n': out.append(QLatin1String("\\n")); break;
        case u'\r': out.append(QLatin1String("\\r")); break;
        case u'\t': out.append(QLatin1String("\\t")); break;
        default:
            if (c < 0x20)
                out.append(QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0')));
            else
                out.append(ch);
        }
    }
    out.append(u'"');
}

void write(QString &out, const OrderedJson &v, bool indent, int level)
{
    const auto newline = [&](int depth) {
        if (!indent)
            return;
        out.append(u'\n');
        out.append(QString(depth * 2, u' '));
    };
    switch (v.kind()) {
    case OrderedJson::Kind::null: out.append(QLatin1String("null")); return;
    case OrderedJson::Kind::boolean: out.append(v.toBool() ? QLatin1String("true") : QLatin1String("false")); return;
    case OrderedJson::Kind::number: out.append(v.text()); return;
    case OrderedJson::Kind::string: writeString(out, v.text()); return;
    case OrderedJson::Kind::array: {
        if (v.items().empty()) {
            out.append(QLatin1String("[]"));
            return;
        }
        out.append(u'[');
        bool first = true;
        for (const OrderedJson &item : v.items()) {
            if (!first)
                out.append(u',');
            first = false;
            newline(level + 1);
            write(out, item, indent, level + 1);
        }
        newline(level);
        out.append(u']');
        return;
    }
    case OrderedJson::Kind::object: {
        if (v.members().empty()) {
            out.append(QLatin1String("{}"));
            return;
        }
        out.append(u'{');
        bool first = true;
        for (const OrderedJson::Member &m : v.members()) {
            if (!first)
                out.append(u',');
            first = false;
            newline(level + 1);
            writeString(out, m.key);
            out.append(indent ? QLatin1String(": ") : QLatin1String(":"));
            write(out, m.value, indent, level + 1);
        }
        newline(level);
        out.append(u'}');
        return;
    }
    }
}

} // namespace

std::optional<OrderedJson> OrderedJson::parse(const QByteArray &bytes, QString *error)
{
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decode(body);
    if (decode.hasError()) {
        if (error)
            *error = QStringLiteral("not valid UTF-8");
        return std::nullopt;
    }
    Parser parser(text);
    auto value = parser.document();
    if (!value && error)
        *error = parser.error;
    return value;
}

QByteArray OrderedJson::toCompact() const
{
    QString out;
    write(out, *this, false, 0);
    return out.toUtf8();
}

QByteArray OrderedJson::toIndented() const
{
    QString out;
    write(out, *this, true, 0);
    return out.toUtf8();
}

} // namespace qm
