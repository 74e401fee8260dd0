#include "ui/icon.h"
#include "ui/fonts.h"
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <cmath>

namespace qm::ui {

namespace {

// Shaping a ligature name costs a text layout; the resulting glyph is kept per icon.
struct GlyphKey {
    QString name;
    char32_t cp;
    bool outlined;
    bool operator==(const GlyphKey &) const = default;
};
size_t qHash(const GlyphKey &k, size_t seed = 0) { return ::qHash(k.name, seed) ^ k.cp ^ (k.outlined ? 0x9e37 : 0); }

struct Glyph {
    quint32 index = 0;
    bool valid = false;
};

constexpr int kRefPx = 64;

QRawFont &rawFont(bool outlined)
{
    static QRawFont fonts[2];
    QRawFont &f = fonts[outlined ? 1 : 0];
    if (!f.isValid()) {
        QFont font(fonts::iconFamily(outlined));
        font.setPixelSize(kRefPx);
        font.setStyleStrategy(QFont::NoFontMerging);
        f = QRawFont::fromFont(font);
    }
    return f;
}

// A font at another size is a font engine of its own, and the engine holds the glyphs it
// has rasterised: one per set and size, kept, rather than a new one for every icon painted.
struct SizedFont {
    QRawFont font;
    qreal ascent = 0;
    qreal em = 0;
};

SizedFont sizedFont(bool outlined, qreal size)
{
    static QHash<std::pair<bool, qreal>, SizedFont> cache;
    const std::pair key(outlined, size);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    if (cache.size() >= 64) // sizes that vary (an animation, a scaled tile) do not pile up
        cache.clear();
    SizedFont f{rawFont(outlined)};
    f.font.setPixelSize(size);
    f.ascent = f.font.ascent();
    f.em = f.font.ascent() + f.font.descent();
    if (!f.font.isValid()) // no fonts yet: nothing is drawn, and nothing kept
        return f;
    return *cache.insert(key, f);
}

Glyph glyphOf(const Icon &icon)
{
    static QHash<GlyphKey, Glyph> cache;
    const GlyphKey key{icon.name, icon.codePoint, icon.outlined};
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    Glyph g;
    QFont font(fonts::iconFamily(icon.outlined));
    font.setPixelSize(kRefPx);
    font.setStyleStrategy(QFont::NoFontMerging);
    const QString text = icon.codePoint ? QString::fromUcs4(&icon.codePoint, 1) : icon.name;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() == 1 && runs.first().glyphIndexes().size() == 1
        && runs.first().rawFont().familyName() == rawFont(icon.outlined).familyName()) {
        g.index = runs.first().glyphIndexes().first();
        g.valid = g.index != 0;
    }
    if (fonts::loaded())
        cache.insert(key, g);
    return g;
}

} // namespace

bool iconResolves(const Icon &icon) { return !icon.isNull() && glyphOf(icon).valid; }

void paintIcon(QPainter *p, const QRectF &box, const Icon &icon, qreal size, const QColor &color)
{
    if (icon.isNull() || size <= 0)
        return;
    const Glyph g = glyphOf(icon);
    if (!g.valid)
        return;
    const SizedFont font = sizedFont(icon.outlined, size);
    // The icon fonts draw each glyph in a square em box standing on the baseline.
    const QPointF origin(box.center().x() - size / 2, box.center().y() - font.em / 2 + font.ascent);
    QGlyphRun run;
    run.setRawFont(font.font);
    run.setGlyphIndexes({g.index});
    run.setPositions({QPointF(0, 0)});
    p->save();
    p->setPen(color);
    p->drawGlyphRun(origin, run);
    p->restore();
}

IconView::IconView(Icon icon, qreal size, ColorRef color, QWidget *parent)
    : KitWidget(parent), m_icon(std::move(icon)), m_size(size), m_color(std::move(color))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

void IconView::setIcon(const Icon &icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    update();
}

void IconView::setColor(ColorRef color)
{
    m_color = std::move(color);
    update();
}

void IconView::setIconSize(qreal size)
{
    m_size = size;
    setFixedSize(sizeHint());
    update();
}

QSize IconView::sizeHint() const
{
    const int s = int(std::ceil(m_size));
    return {s, s};
}

void IconView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintIcon(&p, rect(), m_icon, m_size, m_color.resolveOr(th(), th().textMuted));
}

} // namespace qm::ui
