#pragma once
#include <QList>
#include <QString>

namespace qm::ui::markdown {

// The small line-based subset the assistant's answers use: headings, rules, bullet and
// numbered items and paragraphs; bold, code, links and italic inside a block, nothing
// nested.
enum class SpanKind { plain, bold, code, link, italic };

struct Span {
    SpanKind kind = SpanKind::plain;
    QString text;
    QString target; // links only

    bool operator==(const Span &) const = default;
};

enum class BlockKind { paragraph, heading, rule, bullet, numbered };

struct Block {
    BlockKind kind = BlockKind::paragraph;
    int level = 0;  // headings: 1..6
    QString marker; // list items: "•" or the number and "."
    QList<Span> spans;

    bool operator==(const Block &) const = default;
};

// A block as the lines give it, before its inline markup is read: `text` is what stands
// after the block's marker (a paragraph's lines joined by one space).
struct Source {
    BlockKind kind = BlockKind::paragraph;
    int level = 0;
    QString marker;
    QString text;

    bool operator==(const Source &) const = default;
};

QList<Source> sources(const QString &text);
// The blocks with their inline spans: sources() with inlineSpans() of each text.
QList<Block> parse(const QString &text);
QList<Span> inlineSpans(const QString &text);

// Where a link goes: "/x" becomes the dashboard page, lower-case http(s) stays as it is,
// anything else goes nowhere (empty).
QString linkDestination(const QString &target);

} // namespace qm::ui::markdown
