#pragma once
#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QStringView>
#include <array>
#include <optional>

namespace qm::fix {

// The glyphs of a one-line row of plain characters in the mono face, drawn without a text
// layout: a mono row needs no shaping, so its glyphs are the face's character map and its
// advances. A row holding anything else (a tab, a character the face lacks, a script that
// is shaped) is left to the text layout.
class DiffGlyphs {
public:
    explicit DiffGlyphs(const QFont &font);

    const QFont &font() const { return m_source; }

    // The row's glyph run with its first glyph's pen at x 0 on the baseline, and its width;
    // none when the row needs the text layout. Spaces draw nothing and get no glyph.
    struct Row {
        QGlyphRun run;
        qreal width = 0;
    };
    std::optional<Row> row(QStringView text);

private:
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
        bool known = false;
    };
    // Latin letters, digits and signs: the characters of most code, looked up once each.
    static constexpr char16_t kCached = 0x0250;

    QFont m_source;
    QRawFont m_font;
    std::array<Glyph, kCached> m_glyphs{};
    QList<quint32> m_indexes;
    QList<QPointF> m_positions;
};

} // namespace qm::fix
