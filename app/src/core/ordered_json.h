#pragma once
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// JSON that keeps what QJsonObject loses: the order of an object's members and the exact
// text of numbers. Used for files of other programs that we edit in place, so that
// everything but our own change reads back as the user left it.
namespace qm {

class OrderedJson {
public:
    enum class Kind { null, boolean, number, string, array, object };
    struct Member;

    OrderedJson() = default; // null
    OrderedJson(bool value);
    OrderedJson(const char *text);
    OrderedJson(QString text);
    static OrderedJson number(QString literal);
    static OrderedJson number(qint64 value);
    // Overloads, not default arguments: a default argument would need Member complete
    // here, which clang insists on.
    static OrderedJson array();
    static OrderedJson array(std::vector<OrderedJson> items);
    static OrderedJson object();
    static OrderedJson object(std::vector<Member> members);

    Kind kind() const { return m_kind; }
    bool isObject() const { return m_kind == Kind::object; }
    bool isArray() const { return m_kind == Kind::array; }
    bool isString() const { return m_kind == Kind::string; }
    bool toBool() const { return m_kind == Kind::boolean && m_bool; }
    // The string's text, or a number's literal; "" for the other kinds.
    const QString &text() const { return m_text; }

    const std::vector<OrderedJson> &items() const { return m_items; }
    void append(OrderedJson item);

    const std::vector<Member> &members() const { return m_members; }
    // The member's value, or null when this is not an object or has no such member.
    const OrderedJson *find(const QString &key) const;
    bool contains(const QString &key) const { return find(key) != nullptr; }
    // Replaces the value in place, or adds the member last. Makes a non-object an empty
    // object first.
    void set(const QString &key, OrderedJson value);
    // True when a member was removed.
    bool remove(const QString &key);

    bool operator==(const OrderedJson &other) const;

    // Strict RFC 8259 text (a leading UTF-8 byte-order mark is allowed): no comments, no
    // trailing commas, valid UTF-8, at most 256 levels deep. A repeated key keeps its
    // first place and takes the last value. None on any error, with its text in `error`.
    static std::optional<OrderedJson> parse(const QByteArray &text, QString *error = nullptr);
    // A reply body, accepted and read exactly as the reply reader (api::decodeBody, that is
    // Qt's) reads it, but with the member order kept; numbers as the shortest text of Qt's
    // value. None where that reader finds no JSON.
    static std::optional<OrderedJson> parseReply(const QByteArray &body);

    // Without any white space.
    QByteArray toCompact() const;
    // Two spaces per level, one member or item per line, ": " after each key; an empty
    // object or array stays "{}" or "[]". No final line break.
    QByteArray toIndented() const;

private:
    Kind m_kind = Kind::null;
    bool m_bool = false;
    QString m_text;
    std::vector<OrderedJson> m_items;
    std::vector<Member> m_members;
};

struct OrderedJson::Member {
    QString key;
    OrderedJson value;
    bool operator==(const Member &) const = default;
};

} // namespace qm
