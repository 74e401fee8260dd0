// Reading order-keeping JSON: strictly for the files we edit, and the way Qt's reader takes
// the service's replies.
#include "core/hex_digit.h"
#include "core/ordered_json.h"
#include <QLocale>
#include <QSet>
#include <QStringDecoder>
#include <cmath>

namespace qm {

namespace {

// A file deeper than this is no configuration file.
constexpr int kFileDepth = 256;
// Qt's reader takes at most this many nested maps and lists.
constexpr int kReplyNesting = 1024;

// Chosen once per Reader. The two grammars share the code for maps, lists and strings, and branch
// on reply() where they differ; numbers have a function each.
enum class Syntax {
    // RFC 8259.
    file,
    // What QJsonDocument::fromJson (Qt 6.4) takes, and what it makes of it: raw control
    // characters in texts, any character after "\" standing for itself, numbers such as
    // ".5" or "1.", a plain leading U+FEFF dropped from a text (a member whose name starts
    // with one cannot be looked up, so it is dropped too), 1024 levels.
    reply,
};

// A recursive-descent reader with a single cursor, `i`. Each parse function starts on the first
// character of its element and, on success, leaves the cursor just behind the last one. On failure
// it returns false, which the callers pass straight up, so a partly filled `out` is never handed
// to the user. A Reader serves one document: the error text is not cleared between runs.
class Reader {
public:
    // Only a view of the bytes is kept, so the caller's buffer must outlive the reader.
    Reader(QByteArrayView text, Syntax syntax) : s(text), syntax(syntax) {}

    std::optional<OrderedJson> document(qsizetype from)
    {
        // Starting behind the mark instead of cutting it off keeps error offsets relative to the
        // whole input.
        i = from;
        skipSpace();
        if (reply() && from > 0 && peek() != '{' && peek() != '[')
            return fail("only a map or a list may follow a byte-order mark");
        OrderedJson value;
        if (!parseValue(value, 0))
            return std::nullopt;
        skipSpace();
        // One value must use up the input: "{} x" is refused at the "x".
        if (i != s.size())
            return fail("unexpected text after the value");
        return value;
    }

    QString error;

private:
    QByteArrayView s;
    Syntax syntax;
    qsizetype i = 0;

    bool reply() const { return syntax == Syntax::reply; }

    // Keeps the first message only, which comes from the place where reading stopped. Returns
    // nullopt so that document() can fail in one statement.
    std::nullopt_t fail(const char *what)
    {
        if (error.isEmpty())
            error = QStringLiteral("%1 at offset %2").arg(QString::fromLatin1(what)).arg(i);
        return std::nullopt;
    }

    // The same for the functions that report by bool: it records the message and is false, so
    // "return failed(...)" does both.
    bool failed(const char *what)
    {
        fail(what);
        return false;
    }

    bool atEnd() const { return i >= s.size(); }
    // Gives a NUL at the end, which matches none of the characters the callers look for, so they
    // need no end test of their own. A real NUL byte in the input matches none either.
    char peek() const { return atEnd() ? '\0' : s.at(i); }

    void skipSpace()
    {
        while (!atEnd() && (s.at(i) == ' ' || s.at(i) == '\t' || s.at(i) == '\n' || s.at(i) == '\r'))
            ++i;
    }

    bool literal(const char *word)
    {
        const QByteArrayView w(word);
        // The length is capped by what is left, so a cut "tr" compares unequal instead of reading
        // past the end. What follows the word is not checked here: in "nullx" the word matches and
        // the caller then trips over the "x".
        if (s.sliced(i).first(std::min(w.size(), s.size() - i)) != w)
            return false;
        i += w.size();
        return true;
    }

    bool parseValue(OrderedJson &out, int depth)
    {
        // The outermost value has depth 0, so a value at depth 256 is still read and one at 257 is
        // refused. This bounds the recursion for files.
        if (!reply() && depth > kFileDepth)
            return failed("nested too deeply");
        if (atEnd())
            return failed("missing value");
        const char c = peek();
        if (c == '{')
            return parseObject(out, depth);
        if (c == '[')
            return parseArray(out, depth);
        if (c == '"') {
            QString text;
            bool plain = false;
            if (!parseString(text, plain))
                return false;
            // Removes a single mark; a second one directly after it stays in the text.
            if (reply() && plain && text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
            out = OrderedJson(std::move(text));
            return true;
        }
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
        // In a reply, whatever is left goes to the number reader. A stray letter gives it no
        // characters to take, and the empty text then fails to convert.
        if (reply())
            return parseReplyNumber(out);
        if (c == '-' || (c >= '0' && c <= '9'))
            return parseNumber(out);
        return failed("unexpected character");
    }

    bool tooDeep(int depth) { return reply() && depth + 1 > kReplyNesting && failed("nested too deeply"); }

    bool parseObject(OrderedJson &out, int depth)
    {
        if (tooDeep(depth))
            return false;
        ++i; // {
        out = OrderedJson::object();
        // The names whose last appearance was hidden (see Syntax::reply).
        QSet<QString> hidden;
        skipSpace();
        if (peek() == '}') {
            ++i;
            return true;
        }
        for (;;) {
            skipSpace();
            // Also refuses a trailing comma: in {"a":1,} the loop comes back here and finds "}"
            // where a quote must be.
            if (peek() != '"')
                return failed("expected a member name");
            QString key;
            bool plain = false;
            if (!parseString(key, plain))
                return false;
            skipSpace();
            if (peek() != ':')
                return failed("expected ':'");
            ++i;
            skipSpace();
            OrderedJson value;
            if (!parseValue(value, depth + 1))
                return false;
            if (reply() && plain && key.startsWith(QChar(0xFEFF)))
                hidden.insert(key);
            else
                hidden.remove(key);
            out.set(key, std::move(value));
            skipSpace();
            if (peek() == ',') {
                ++i;
                continue;
            }
            if (peek() == '}') {
                ++i;
                // Has to wait for the closing brace, since a later member can still change whether
                // a name is hidden. as_const keeps the loop from detaching the set.
                for (const QString &name : std::as_const(hidden))
                    out.remove(name);
                return true;
            }
            return failed("expected ',' or '}'");
        }
    }

    bool parseArray(OrderedJson &out, int depth)
    {
        if (tooDeep(depth))
            return false;
        ++i; // [
        out = OrderedJson::array();
        skipSpace();
        if (peek() == ']') {
            ++i;
            return true;
        }
        for (;;) {
            skipSpace();
            OrderedJson item;
            // An item is required after each comma, so "[1,]" fails here on the "]".
            if (!parseValue(item, depth + 1))
                return false;
            out.append(std::move(item));
            skipSpace();
            if (peek() == ',') {
                ++i;
                continue;
            }
            if (peek() == ']') {
                ++i;
                return true;
            }
            return failed("expected ',' or ']'");
        }
    }

    // `plain`: the text has no escape, so Qt keeps it as UTF-8 (see Syntax::reply).
    bool parseString(QString &out, bool &plain)
    {
        // Appends to `out` without clearing it; the callers pass a fresh string.
        ++i; // opening quote
        plain = true;
        for (;;) {
            if (atEnd())
                return failed("unterminated string");
            const char c = s.at(i);
            if (c == '"') {
                ++i;
                return true;
            }
            if (c == '\\') {
                // One escape anywhere makes the whole string not plain, even when a raw mark
                // stands at its start.
                plain = false;
                if (!parseEscape(out))
                    return false;
                continue;
            }
            if (uchar(c) < 0x20 && !reply())
                return failed("control character in a string");
            // Takes the longest run without quote or backslash and decodes it in one go. The tests
            // above guarantee that it holds at least one byte, so the outer loop moves on each
            // time.
            const qsizetype start = i;
            while (!atEnd() && s.at(i) != '"' && s.at(i) != '\\' && (reply() || uchar(s.at(i)) >= 0x20))
                ++i;
            // Stateless: a sequence cut by the run's end is an error; a U+FEFF is a character.
            QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
            // The decoder's result is lazy: the bytes are converted while being appended, so
            // hasError() has a meaning only after this line.
            out.append(decode(s.sliced(start, i - start)));
            if (decode.hasError())
                return failed("not valid UTF-8");
        }
    }

    bool parseEscape(QString &out)
    {
        ++i; // backslash
        if (atEnd())
            return failed("unterminated escape");
        const char e = s.at(i++);
        switch (e) {
        case '"': out.append(u'"'); return true;
        case '\\': out.append(u'\\'); return true;
        case '/': out.append(u'/'); return true;
        case 'b': out.append(u'\b'); return true;
        case 'f': out.append(u'\f'); return true;
        case 'n': out.append(u'\n'); return true;
        case 'r': out.append(u'\r'); return true;
        case 't': out.append(u'\t'); return true;
        case 'u': {
            if (i + 4 > s.size())
                return failed("short \\u escape");
            int code = 0;
            for (int k = 0; k < 4; ++k) {
                const int h = hexDigitValue(s.at(i + k));
                if (h < 0)
                    return failed("bad \\u escape");
                code = code * 16 + h;
            }
            i += 4;
            // Appends one UTF-16 unit. Two escapes that form a surrogate pair become one character
            // simply by standing side by side, and a lone half is kept; the writer turns it back
            // into an escape.
            out.append(QChar(char16_t(code)));
            return true;
        }
        default:
            if (!reply())
                return failed("unknown escape");
            // Qt takes the byte for the character of that code.
            out.append(QChar(uchar(e)));
            return true;
        }
    }

    // True when at least one digit was taken. The strict reader insists on that, while the reply
    // reader ignores it and lets the conversion decide.
    bool digits()
    {
        const qsizetype start = i;
        while (!atEnd() && peek() >= '0' && peek() <= '9')
            ++i;
        return i > start;
    }

    bool parseNumber(OrderedJson &out)
    {
        const qsizetype start = i;
        if (peek() == '-')
            ++i;
        // A leading zero stands alone: "012" ends after the "0", and the caller then refuses the
        // "12" as unexpected.
        if (peek() == '0') {
            ++i;
        } else if (!digits()) {
            return failed("bad number");
        }
        if (peek() == '.') {
            ++i;
            if (!digits())
                return failed("bad number");
        }
        if (peek() == 'e' || peek() == 'E') {
            ++i;
            if (peek() == '+' || peek() == '-')
                ++i;
            if (!digits())
                return failed("bad number");
        }
        // Stores the characters as written, so "1.50" or "1E5" goes back into the file unchanged.
        out = OrderedJson::number(QString::fromLatin1(s.sliced(start, i - start)));
        return true;
    }

    // Qt's looser grammar, and its value: a whole number in 64 bits, else a double. The
    // literal is the value's shortest text, so what the service wrote no longer matters.
    bool parseReplyNumber(OrderedJson &out)
    {
        const qsizetype start = i;
        // Turns false on a fraction digit other than zero or on an exponent, and then the integer
        // conversion is not tried.
        bool whole = true;
        if (peek() == '-')
            ++i;
        if (peek() == '0')
            ++i;
        else
            digits();
        if (peek() == '.') {
            ++i;
            for (; !atEnd() && peek() >= '0' && peek() <= '9'; ++i)
                whole = whole && peek() == '0';
        }
        if (peek() == 'e' || peek() == 'E') {
            whole = false;
            ++i;
            if (peek() == '+' || peek() == '-')
                ++i;
            digits();
        }
        // Wraps the bytes without copying them, which holds because the viewed buffer outlives
        // this function.
        const QByteArray text = QByteArray::fromRawData(s.data() + start, i - start);
        bool ok = false;
        if (whole) {
            // Tried before the double to keep large numbers exact: 9007199254740993 would be
            // rounded to ...992 as a double. "12.0" counts as whole but fails here because of its
            // point, and becomes 12 further down.
            const qlonglong n = text.toLongLong(&ok);
            if (ok) {
                out = OrderedJson::number(n);
                return true;
            }
        }
        // Also the place where an empty text and an overflowing number such as "1e999" are
        // refused.
        const double d = text.toDouble(&ok);
        if (!ok)
            return failed("bad number");
        constexpr double kTwo63 = 9223372036854775808.0;
        // The upper bound is exclusive because 2^63 itself does not fit a qint64, and casting a
        // double out of range is undefined. So "1e3" becomes 1000, while 0.5 and 1e300 go to the
        // shortest double text.
        if (d >= -kTwo63 && d < kTwo63 && std::trunc(d) == d)
            out = OrderedJson::number(qint64(d));
        else
            out = OrderedJson::number(QString::number(d, 'g', QLocale::FloatingPointShortest));
        return true;
    }
};

std::optional<OrderedJson> read(const QByteArray &bytes, Syntax syntax, qsizetype from, QString *error)
{
    Reader reader(bytes, syntax);
    auto value = reader.document(from);
    // `error` is written on failure only; after a success it still holds what the caller had in
    // it.
    if (!value && error)
        *error = reader.error;
    return value;
}

bool startsWithBom(const QByteArray &bytes) { return bytes.startsWith("\xEF\xBB\xBF"); }

} // namespace

// Reading starts at offset 3 when the three-byte mark is there. A file holding just the mark
// therefore fails with "missing value".
std::optional<OrderedJson> OrderedJson::parse(const QByteArray &text, QString *error)
{
    return read(text, Syntax::file, startsWithBom(text) ? 3 : 0, error);
}

// A body of the mark alone is read from offset 0, where its first byte fits no value, so it gives
// none. The message is not asked for.
std::optional<OrderedJson> OrderedJson::parseReply(const QByteArray &body)
{
    // Qt skips the mark only before more than nothing; then the document is a map or list.
    return read(body, Syntax::reply, body.size() > 3 && startsWithBom(body) ? 3 : 0, nullptr);
}

} // namespace qm
