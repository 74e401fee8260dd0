#include "ui/text_box.h"
#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <cmath>

namespace qm::ui {

void TextBox::invalidate()
{
    m_cache = Laid{};
    m_natural = -1;
    m_heights.fill({-1, 0});
}

void TextBox::setText(const QString &text, const TextStyle &style)
{
    // The colour is read when painting: a row refilled with the same text in another colour
    // keeps its lines.
    if (m_spans.isEmpty() && text == m_text && style.font == m_style.font && style.size == m_style.size
        && style.lineHeight == m_style.lineHeight) {
        m_style.color = style.color;
        return;
    }
    m_text = text;
    m_spans.clear();
    m_style = style;
    invalidate();
}

void TextBox::setSpans(const QList<TextSpan> &spans, const TextStyle &base)
{
    m_spans = spans;
    m_text.clear();
    for (const TextSpan &s : spans)
        m_text += s.text;
    m_style = base;
    invalidate();
}

void TextBox::setMaxLines(int lines)
{
    if (lines == m_maxLines)
        return;
    m_maxLines = lines;
    invalidate();
}

void TextBox::setAlignment(Qt::Alignment align)
{
    m_align = align;
    invalidate();
}

void TextBox::setWrap(bool wrap)
{
    m_wrap = wrap;
    invalidate();
}

qreal TextBox::lineBoxHeight() const { return m_style.size * m_style.lineHeight; }

qreal TextBox::overhang() const
{
    // Spans may mix fonts; the base style sets the line box, the tallest font the glyphs.
    QFontMetricsF fm(m_style.font);
    qreal glyphs = fm.ascent() + fm.descent();
    for (const TextSpan &s : m_spans) {
        const QFontMetricsF sm(s.font);
        glyphs = std::max(glyphs, sm.ascent() + sm.descent());
    }
    return std::max<qreal>(0, std::ceil(glyphs - lineBoxHeight()));
}

qreal TextBox::topInset() const { return overhang() / 2; }

qreal TextBox::heightOfLines(int lines) const { return lines <= 0 ? 0 : lines * lineBoxHeight() + overhang(); }

QString TextBox::layoutText() const
{
    QString t = m_text;
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return t;
}

const TextBox::Laid &TextBox::laid(qreal width) const
{
    if (m_cache.layout && std::abs(m_cache.width - width) < 0.01)
        return m_cache;
    // Text on one line that fits the new width too lies the same there: it is only placed
    // again, not shaped again (a layout asks at the natural width, then at the given one).
    if (m_cache.layout && m_cache.layout->lineCount() == 1 && !m_cache.elided) {
        QTextLine line = m_cache.layout->lineAt(0);
        if (line.naturalTextWidth() <= width) {
            qreal x = 0;
            if (m_align & Qt::AlignHCenter)
                x = (width - line.naturalTextWidth()) / 2;
            else if (m_align & Qt::AlignRight)
                x = width - line.naturalTextWidth();
            line.setPosition(QPointF(x, line.y()));
            m_cache.width = width;
            return m_cache;
        }
    }
    Laid l;
    l.width = width;
    l.layout = std::make_unique<QTextLayout>(layoutText(), m_style.font);
    QTextOption opt;
    opt.setWrapMode(m_wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    // Lines are aligned here, by their ink width: Qt aligns by the advance, which puts a
    // right-aligned glyph that reaches past its advance outside the box.
    opt.setAlignment(Qt::AlignLeft);
    l.layout->setTextOption(opt);
    QList<QTextLayout::FormatRange> formats;
    // A single style takes its colour from the painter's pen, so a colour change needs no
    // new layout.
    if (!m_spans.isEmpty()) {
        int at = 0;
        for (const TextSpan &s : m_spans) {
            QTextLayout::FormatRange r;
            r.start = at;
            r.length = int(s.text.size());
            r.format.setFont(s.font);
            r.format.setForeground(s.color.isValid() ? s.color : m_style.color);
            if (s.background.isValid())
                r.format.setBackground(s.background);
            if (s.underline.isValid()) {
                r.format.setFontUnderline(true);
                r.format.setUnderlineColor(s.underline);
            }
            formats.append(r);
            at += r.length;
        }
    }
    l.layout->setFormats(formats);
    l.layout->setCacheEnabled(true);

    const qreal box = lineBoxHeight();
    const qreal lineWidth = m_wrap ? std::max<qreal>(width, 1) : 1e6;
    l.layout->beginLayout();
    qreal y = topInset();
    int count = 0;
    for (;;) {
        QTextLine line = l.layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        const qreal glyphs = line.ascent() + line.descent();
        qreal x = 0;
        if (m_align & Qt::AlignHCenter)
            x = (width - line.naturalTextWidth()) / 2;
        else if (m_align & Qt::AlignRight)
            x = width - line.naturalTextWidth();
        line.setPosition(QPointF(x, y + (box - glyphs) / 2));
        y += box;
        ++count;
    }
    l.layout->endLayout();
    l.shownLines = count;
    if (m_maxLines > 0 && count > m_maxLines) {
        l.shownLines = m_maxLines;
        l.elided = true;
    } else if (m_maxLines > 0 && !m_wrap && count == 1 && l.layout->lineAt(0).naturalTextWidth() > width + 0.5) {
        l.elided = true;
    }
    if (l.elided) {
        const QTextLine last = l.layout->lineAt(l.shownLines - 1);
        QString rest = m_text.mid(last.textStart());
        rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
        l.elidedLast = QFontMetricsF(m_style.font).elidedText(rest, Qt::ElideRight, width);
    }
    l.height = m_text.isEmpty() ? 0 : heightOfLines(l.shownLines);
    m_cache = std::move(l);
    return m_cache;
}

qreal TextBox::heightForWidth(qreal width) const
{
    // One line at most is one line high at any width: no layout needed to tell.
    if (m_maxLines == 1)
        return m_text.isEmpty() ? 0 : heightOfLines(1);
    for (const auto &[w, h] : m_heights)
        if (w >= 0 && std::abs(w - width) < 0.01)
            return h;
    const qreal h = laid(width).height;
    m_heights[m_nextHeight] = {width, h};
    m_nextHeight = (m_nextHeight + 1) % m_heights.size();
    return h;
}

int TextBox::lineCount(qreal width) const { return laid(width).shownLines; }

bool TextBox::elided(qreal width) const { return laid(width).elided; }

qreal TextBox::naturalWidth() const
{
    if (m_natural >= 0)
        return m_natural;
    // Laid out without a width, the lines break only where the text does; the layout is kept
    // for the width the text gets next when it fits on one line there.
    const Laid &l = laid(1e6);
    qreal w = 0;
    for (int i = 0; i < l.layout->lineCount(); ++i)
        w = std::max(w, l.layout->lineAt(i).naturalTextWidth());
    m_natural = std::ceil(w);
    return m_natural;
}

void TextBox::paint(QPainter *p, const QPointF &topLeft, qreal width) const
{
    if (m_text.isEmpty())
        return;
    const Laid &l = laid(width);
    const int full = l.elided ? l.shownLines - 1 : l.shownLines;
    p->save();
    p->setPen(m_style.color);
    for (int i = 0; i < full; ++i)
        l.layout->lineAt(i).draw(p, topLeft);
    if (l.elided) {
        const QTextLine last = l.layout->lineAt(l.shownLines - 1);
        const QFontMetricsF fm(m_style.font);
        const qreal box = lineBoxHeight();
        const qreal top = topInset() + (l.shownLines - 1) * box;
        const qreal baseline = top + (box - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
        const qreal w = fm.horizontalAdvance(l.elidedLast);
        qreal x = 0;
        if (m_align & Qt::AlignHCenter)
            x = (width - w) / 2;
        else if (m_align & Qt::AlignRight)
            x = width - w;
        p->setFont(m_style.font);
        p->drawText(topLeft + QPointF(x, baseline), l.elidedLast);
        Q_UNUSED(last);
    }
    p->restore();
}

QRectF TextBox::paintedBounds(qreal width) const
{
    if (m_text.isEmpty())
        return {};
    const Laid &l = laid(width);
    QRectF out;
    for (int i = 0; i < l.shownLines; ++i) {
        const QTextLine line = l.layout->lineAt(i);
        qreal w = line.naturalTextWidth();
        qreal x = line.x();
        if (l.elided && i == l.shownLines - 1) {
            const QFontMetricsF fm(m_style.font);
            w = fm.horizontalAdvance(l.elidedLast);
            x = 0;
            if (m_align & Qt::AlignHCenter)
                x = (width - w) / 2;
            else if (m_align & Qt::AlignRight)
                x = width - w;
        }
        // Letter spacing follows the last glyph too, as empty room.
        if (m_style.font.letterSpacingType() == QFont::AbsoluteSpacing && line.textLength() > 0)
            w -= std::max<qreal>(0, m_style.font.letterSpacing());
        // A line's ascent and descent are the tallest of its fonts.
        out |= QRectF(x, line.y(), w, line.ascent() + line.descent());
    }
    return out;
}

void TextBox::setColor(const QColor &color)
{
    if (color == m_style.color)
        return;
    m_style.color = color;
    if (!m_spans.isEmpty())
        invalidate();
}

QString TextBox::linkAt(const QPointF &pos, qreal width) const
{
    if (m_spans.isEmpty())
        return {};
    const Laid &l = laid(width);
    const qreal box = lineBoxHeight();
    const int index = int(std::floor((pos.y() - topInset()) / box));
    if (index < 0 || index >= l.shownLines)
        return {};
    const QTextLine line = l.layout->lineAt(index);
    if (pos.x() < line.x() || pos.x() > line.x() + line.naturalTextWidth())
        return {};
    const int cursor = line.xToCursor(pos.x(), QTextLine::CursorOnCharacter);
    int at = 0;
    for (const TextSpan &s : m_spans) {
        if (cursor >= at && cursor < at + s.text.size())
            return s.link;
        at += int(s.text.size());
    }
    return {};
}

} // namespace qm::ui
