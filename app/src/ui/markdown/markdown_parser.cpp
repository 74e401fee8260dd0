/*
 * Turns answer text into blocks and inline spans with a few regular expressions. sources() goes
 * through the lines, gathers paragraph lines in a buffer and writes them out when another block or
 * a blank line comes. parse() then runs inlineSpans() over each block's text, except for rules.
 * linkDestination() stands apart and is applied to a link's target when it is needed.
 */
#include "ui/markdown/markdown_parser.h"
#include "core/links.h"
#include <QRegularExpression>

namespace qm::ui::markdown {

namespace {

// White space as the pattern language of the answers' origin reads "\s": the Unicode
// spaces too, while "\w" stays ASCII.
#define QM_WS "[\\s\\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]"
#define QM_NWS "[^\\s\\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]"

const QRegularExpression &rule()
{
    // The run must be of one character: "---" is a rule, "-*-" is not.
    static const QRegularExpression re(QStringLiteral("^" QM_WS "*(-{3,}|\\*{3,}|_{3,})" QM_WS "*$"));
    return re;
}
const QRegularExpression &heading()
{
    // The marks must stand at the very start of the line, so an indented "# x" stays a paragraph.
    // So does a lone "#", because the space after it has already been trimmed off.
    static const QRegularExpression re(QStringLiteral("^(#{1,6})" QM_WS "+(.*)$"));
    return re;
}
const QRegularExpression &bullet()
{
    static const QRegularExpression re(QString::fromUtf8("^" QM_WS "*[-*\u2022]" QM_WS "+(.*)$"));
    return re;
}
const QRegularExpression &numbered()
{
    static const QRegularExpression re(QStringLiteral("^" QM_WS "*(\\d+)[.)]" QM_WS "+(.*)$"));
    return re;
}
// Bold, code, link, italic; tried in that order at each position.
const QRegularExpression &token()
{
    // Bold must come before italic: the italic branch would take "**a**" as italic "*a*". The
    // checks round a single star keep "2*3*4" and "2 * 3 * 4" plain. A link's target ends at the
    // first ")" and may hold no white space.
    static const QRegularExpression re(QStringLiteral("\\*\\*(.+?)\\*\\*"
                                                      "|`([^`]+)`"
                                                      "|\\[([^\\]]+)\\]\\(((?:(?!" QM_WS ")[^)])+)\\)"
                                                      "|(?<![A-Za-z0-9_*])\\*(?!" QM_WS ")(.+?)(?<!" QM_WS ")\\*(?![A-Za-z0-9_*])"));
    return re;
}

// U+FEFF is added because QChar::isSpace does not count it as a space, while the patterns above
// do.
bool isSpace(QChar c) { return c.isSpace() || c == QChar(0xFEFF); }

QString trimEnd(const QString &s)
{
    qsizetype end = s.size();
    while (end > 0 && isSpace(s[end - 1]))
        --end;
    return s.left(end);
}

// Whether a line may be a rule, heading or list item: each begins, after white space, with
// one of "-*_#•" or a digit. The others are paragraph lines without trying the patterns.
bool mayMarkABlock(const QString &line)
{
    for (const QChar c : line) {
        if (isSpace(c))
            continue;
        // Only a quick filter, which may let too much through: a digit of another script passes
        // here, fails the ASCII "\d" of the pattern and ends as paragraph text.
        return c.isDigit() || QStringView(u"-*_#\u2022").contains(c);
    }
    return false;
}

QString trimBoth(const QString &s)
{
    qsizetype start = 0;
    const QString right = trimEnd(s);
    while (start < right.size() && isSpace(right[start]))
        ++start;
    return right.mid(start);
}

} // namespace

// Copies the text between matches as plain spans. For "a **b** c" the match covers 2 to 7, which
// gives plain "a ", bold "b" and plain " c".
QList<Span> inlineSpans(const QString &text)
{
    QList<Span> out;
    qsizetype at = 0;
    auto it = token().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > at)
            out.append({SpanKind::plain, text.mid(at, m.capturedStart() - at), {}});
        // A group that took no part in the match starts at -1, so the first group with a start
        // tells which alternative matched.
        if (m.capturedStart(1) >= 0)
            out.append({SpanKind::bold, m.captured(1), {}});
        else if (m.capturedStart(2) >= 0)
            out.append({SpanKind::code, m.captured(2), {}});
        else if (m.capturedStart(3) >= 0)
            out.append({SpanKind::link, m.captured(3), m.captured(4)});
        else
            out.append({SpanKind::italic, m.captured(5), {}});
        at = m.capturedEnd();
    }
    if (at < text.size())
        out.append({SpanKind::plain, text.mid(at), {}});
    return out;
}

QList<Source> sources(const QString &text)
{
    QList<Source> blocks;
    QStringList buffer;
    // Ends the open paragraph. It has to run before any other block is appended, or the paragraph
    // would land after it.
    auto flush = [&] {
        if (buffer.isEmpty())
            return;
        blocks.append({BlockKind::paragraph, 0, {}, buffer.join(QLatin1Char(' '))});
        buffer.clear();
    };
    if (text.isEmpty())
        return blocks;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        // Also drops the "\r" of a CRLF line end, so such a blank line counts as empty.
        const QString line = trimEnd(raw);
        if (line.isEmpty()) {
            flush();
            continue;
        }
        if (!mayMarkABlock(line)) {
            buffer.append(trimBoth(line));
            continue;
        }
        if (rule().match(line).hasMatch()) {
            flush();
            blocks.append({BlockKind::rule, 0, {}, {}});
            continue;
        }
        if (const auto m = heading().match(line); m.hasMatch()) {
            flush();
            blocks.append({BlockKind::heading, int(m.captured(1).size()), {}, m.captured(2)});
            continue;
        }
        if (const auto m = bullet().match(line); m.hasMatch()) {
            flush();
            blocks.append({BlockKind::bullet, 0, QString(QChar(0x2022)), m.captured(1)});
            continue;
        }
        if (const auto m = numbered().match(line); m.hasMatch()) {
            flush();
            // The marker is rebuilt with a full stop, so "3) x" shows as "3.".
            blocks.append({BlockKind::numbered, 0, m.captured(1) + QLatin1Char('.'), m.captured(2)});
            continue;
        }
        // Passed the filter but matched no pattern, for example "-5 degrees": paragraph text after
        // all.
        buffer.append(trimBoth(line));
    }
    flush();
    return blocks;
}

QList<Block> parse(const QString &text)
{
    QList<Block> blocks;
    for (const Source &s : sources(text))
        blocks.append({s.kind, s.level, s.marker, s.kind == BlockKind::rule ? QList<Span>() : inlineSpans(s.text)});
    return blocks;
}

QString linkDestination(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return links::webUrl(target);
    if (target.startsWith(QLatin1String("http://")) || target.startsWith(QLatin1String("https://")))
        return target;
    // MarkdownText::open() takes the empty string as nothing to open.
    return {};
}

} // namespace qm::ui::markdown
