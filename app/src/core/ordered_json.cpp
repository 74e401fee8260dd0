/*
 * Builds, edits, compares and writes JSON values that keep member order and number literals. A
 * value carries a kind, and the other fields stay at their defaults unless that kind uses them,
 * which lets equality compare them field by field. Objects are filled through set(), which keeps
 * keys unique by a linear search. Writing walks the tree recursively into one QString and converts
 * it to UTF-8 at the end; the compact and indented forms share that walk and differ only in white
 * space.
 */
#include "core/ordered_json.h"

namespace qm {

OrderedJson::OrderedJson(bool value) : m_kind(Kind::boolean), m_bool(value) {}
// Without this overload a string literal would become a boolean, since pointer to bool is a
// built-in conversion and wins over one to QString.
OrderedJson::OrderedJson(const char *text) : m_kind(Kind::string), m_text(QString::fromUtf8(text)) {}
OrderedJson::OrderedJson(QString text) : m_kind(Kind::string), m_text(std::move(text)) {}

// The literal is neither checked nor normalised, and write() copies it out verbatim, so the caller
// must pass valid JSON number text.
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
    // Goes through set() so that repeated keys collapse: a=1, b=2, a=3 becomes a=3, b=2.
    for (Member &m : members)
        v.set(m.key, std::move(m.value));
    return v;
}

void OrderedJson::append(OrderedJson item)
{
    // Appending to anything but an array discards the former value and starts a new array.
    if (m_kind != Kind::array)
        *this = array();
    m_items.push_back(std::move(item));
}

// The pointer leads into m_members, so adding or removing members, or assigning to this value, can
// leave it dangling.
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
    // Member order counts, and numbers compare by their text: 1 and 1.0 are different values.
    return m_kind == other.m_kind && m_bool == other.m_bool && m_text == other.m_text && m_items == other.m_items
        && m_members == other.m_members;
}

namespace {

void writeString(QString &out, const QString &text)
{
    out.append(u'"');
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar ch = text.at(k);
        const char16_t c = ch.unicode();
        if (ch.isSurrogate()) {
            // A pair passes as it is; a lone half cannot be written as UTF-8, so it stays an escape.
            if (ch.isHighSurrogate() && k + 1 < text.size() && text.at(k + 1).isLowSurrogate()) {
                // Both halves are copied and k moves past the second, so the low half is not met
                // again as a lone one.
                out.append(ch);
                out.append(text.at(++k));
            } else {
                out.append(QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0')));
            }
            continue;
        }
        // Only what JSON requires is escaped, with the short forms where they exist; "/" and
        // non-ASCII letters stay readable.
        switch (c) {
        case u'"': out.append(QLatin1String("\\\"")); break;
        case u'\\': out.append(QLatin1String("\\\\")); break;
        case u'\b': out.append(QLatin1String("\\b")); break;
        case u'\f': out.append(QLatin1String("\\f")); break;
        case u'\n': out.append(QLatin1String("\\n")); break;
        case u'\r': out.append(QLatin1String("\\r")); break;
        case u'\t': out.append(QLatin1String("\\t")); break;
        default:
            // U+FEFF too: Qt's reader drops it from the start of a text written out plainly.
            if (c < 0x20 || c == 0xFEFF)
                out.append(QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0')));
            else
                out.append(ch);
        }
    }
    out.append(u'"');
}

void write(QString &out, const OrderedJson &v, bool indent, int level)
{
    // Does nothing in compact mode, so the code below serves both forms without further tests.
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
        // Returns before any line break is written, which keeps an empty array on one line even
        // when indenting.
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
        // Back at the parent's depth, so the closing bracket lines up with the line that opened
        // it: at level 1 the items get four blanks and the bracket two.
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

QByteArray OrderedJson::toCompact() const
{
    QString out;
    write(out, *this, false, 0);
    // The conversion loses nothing from strings and keys, because writeString has already turned
    // lone surrogate halves into ASCII escapes.
    return out.toUtf8();
}

QByteArray OrderedJson::toIndented() const
{
    QString out;
    write(out, *this, true, 0);
    return out.toUtf8();
}

} // namespace qm
