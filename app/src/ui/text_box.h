#pragma once
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <array>
#include <memory>
#include <utility>

class QPainter;

namespace qm::ui {

struct TextStyle {
    QFont font;
    QColor color;
    qreal size = 14;        // font size in logical pixels
    qreal lineHeight = 1.4; // multiple of the size
};

// One run of styled text; `link` makes it a tap target.
struct TextSpan {
    QString text;
    QFont font;
    QColor color;
    QColor background; // invalid: none
    QColor underline;  // invalid: none
    QString link;
};

// Lays out and paints text of one style or of spans: wrapping at word boundaries (long
// words break), line boxes of `lineHeight` × size, and an ellipsis after `maxLines`.
// The line height only spaces the lines: where the font's ascent and descent reach past
// a tight line box, the box grows by that overhang (half above the first line, half
// below the last), so no glyph is cut.
class TextBox {
public:
    void setText(const QString &text, const TextStyle &style);
    void setSpans(const QList<TextSpan> &spans, const TextStyle &base);
    void setMaxLines(int lines); // 0: no limit
    void setAlignment(Qt::Alignment align);
    void setWrap(bool wrap);
    void setColor(const QColor &color);

    const QString &text() const { return m_text; }
    const QList<TextSpan> &spans() const { return m_spans; }
    const TextStyle &style() const { return m_style; }

    qreal heightForWidth(qreal width) const;
    qreal naturalWidth() const;
    qreal lineBoxHeight() const;
    // Height of `lines` lines with the glyph overhang: what one line needs is heightOfLines(1).
    qreal heightOfLines(int lines) const;
    // Where the first line box starts below the top (half the overhang).
    qreal topInset() const;
    int lineCount(qreal width) const;
    // The glyphs' extent at this width by font metrics (ascent, descent, advances), relative
    // to the top-left; for a shortened text, of what is painted.
    QRectF paintedBounds(qreal width) const;

    void paint(QPainter *p, const QPointF &topLeft, qreal width) const;
    // The link under a point relative to the top-left, or an empty text.
    QString linkAt(const QPointF &pos, qreal width) const;
    // Whether painting at this width shortens the text.
    bool elided(qreal width) const;

private:
    struct Laid {
        qreal width = -1;
        std::unique_ptr<QTextLayout> layout;
        int shownLines = 0;
        bool elided = false;
        QString elidedLast;
        qreal height = 0;
    };
    void invalidate();
    const Laid &laid(qreal width) const;
    QString layoutText() const;
    qreal overhang() const;

    QString m_text;
    QList<TextSpan> m_spans;
    TextStyle m_style;
    int m_maxLines = 0;
    bool m_wrap = true;
    Qt::Alignment m_align = Qt::AlignLeft;
    mutable Laid m_cache;
    mutable qreal m_natural = -1;
    // Heights at the last few widths asked: a layout asks at its hint's width and at the one
    // it gives, and each is laid out once.
    mutable std::array<std::pair<qreal, qreal>, 4> m_heights = {{{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}};
    mutable size_t m_nextHeight = 0;
};

} // namespace qm::ui
