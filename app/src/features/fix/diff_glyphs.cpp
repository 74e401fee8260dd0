#include "features/fix/diff_glyphs.h"

namespace qm::fix {

DiffGlyphs::DiffGlyphs(const QFont &font) : m_source(font), m_font(QRawFont::fromFont(font)) {}

std::optional<DiffGlyphs::Row> DiffGlyphs::row(QStringView text)
{
    if (!m_font.isValid())
        return std::nullopt;
    m_indexes.clear();
    m_positions.clear();
    qreal x = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Controls (a tab's stops among them) and the soft hyphen are the layout's to place.
        if (u < 0x20 || u >= kCached || (u >= 0x7f && u < 0xa0) || u == 0xad)
            return std::nullopt;
        Glyph &g = m_glyphs[u];
        if (!g.known) {
            const QList<quint32> index = m_font.glyphIndexesForString(QString(c));
            g.index = index.value(0);
            g.advance = g.index ? m_font.advancesForGlyphIndexes(index).value(0).x() : 0;
            g.known = true;
        }
        if (!g.index) // not in the face: the layout falls back to another one
            return std::nullopt;
        if (u != u' ') {
            m_indexes.append(g.index);
            m_positions.append(QPointF(x, 0));
        }
        x += g.advance;
    }
    Row out;
    out.run.setRawFont(m_font);
    out.run.setGlyphIndexes(m_indexes);
    out.run.setPositions(m_positions);
    out.width = x;
    return out;
}

} // namespace qm::fix
