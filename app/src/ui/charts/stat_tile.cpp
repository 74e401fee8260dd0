/*
 * Builds a metric card whose value is shrunk to the width left beside an optional trend line.
 * StatValue makes a fresh TextBox whenever it measures or paints, so both use the current text and
 * colours, and one transform serves painting and paintedBounds alike. StatTile lays out its parts
 * once in the constructor; syncFooter then chooses between the change and the hint, so it needs
 * m_footer to exist.
 */
#include "ui/charts/stat_tile.h"
#include "core/format.h"
#include "ui/charts/sparkline.h"
#include "ui/fonts.h"
#include "ui/primitives/app_text.h"
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace qm::ui {

StatValue::StatValue(Text text, std::optional<Tone> tone, QWidget *parent) : KitWidget(parent), m_text(std::move(text)), m_tone(tone)
{
    setObjectName(QStringLiteral("stat.value"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    fitHeight();
}

QSize StatValue::sizeHint() const { return {int(std::ceil(box().naturalWidth())), height()}; }

// A zero minimum width lets the layout squeeze the value below its natural width, which is when
// scale takes effect.
QSize StatValue::minimumSizeHint() const { return {0, height()}; }

TextBox StatValue::box() const
{
    const QColor c = m_tone ? toneColor(th(), *m_tone) : th().text;
    TextBox b;
    b.setWrap(false);
    b.setText(m_text.str(), AppText::styleOf(this, TextVariant::display, std::nullopt, c, 28));
    return b;
}

// The line with its glyphs' overhang, so that accents above and tails below stay inside.
void StatValue::fitHeight() { setFixedHeight(int(std::ceil(box().heightOfLines(1)))); }

qreal StatValue::scale(const TextBox &b) const
{
    // 200 px of text in 150 px gives 0.75; text that fits keeps 1.
    const qreal natural = b.naturalWidth();
    return natural > width() && natural > 0 ? width() / natural : 1.0;
}

// Shrunk about the full-size baseline: the value keeps the line of its neighbours, and its
// smaller tails stay above the box's bottom.
QTransform StatValue::shrink(const TextBox &b) const
{
    const qreal s = scale(b);
    const qreal baseline = b.paintedBounds(b.naturalWidth() + 1).top() + QFontMetricsF(b.style().font).ascent();
    // A point is scaled first and moved afterwards, so y becomes y × s + baseline × (1 - s). With
    // a baseline of 30 and s = 0.5, 30 stays at 30 and 36 moves to 33.
    return QTransform::fromTranslate(0, baseline * (1 - s)).scale(s, s);
}

QRectF StatValue::paintedBounds() const
{
    const TextBox b = box();
    return shrink(b).mapRect(b.paintedBounds(b.naturalWidth() + 1));
}

void StatValue::paintEvent(QPaintEvent *)
{
    const TextBox b = box();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(shrink(b), true);
    b.paint(&p, QPointF(0, 0), b.naturalWidth() + 1);
}

void StatValue::languageChanged()
{
    // The new text may need another height, and sizeHint's width changes with it, so the layout
    // has to ask again.
    fitHeight();
    updateGeometry();
    notifyAccessibleText();
}

StatTile::StatTile(Options o, QWidget *parent) : GlassCard(nullptr, parent), m_opt(std::move(o))
{
    setVariant(CardVariant::glass)->setHue(Hue::cyan)->setPadded(true)->setRadius(18);
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *label = new AppText(m_opt.label, TextVariant::mono);
    label->setColor(&AppTheme::textMuted)->setMaxLines(1);
    col->addWidget(label);
    col->addSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(new StatValue(m_opt.value, m_opt.tone), 1, Qt::AlignBottom);
    if (showsSpark()) {
        row->addSpacing(8);
        const std::optional<Tone> tone = m_opt.tone;
        // The lambda keeps its own copy of the tone and reads the theme when resolved, so the line
        // follows a theme switch.
        ColorRef color = tone ? ColorRef([tone](const AppTheme &t) { return toneColor(t, *tone); }) : ColorRef(&AppTheme::cyan);
        row->addWidget(new Sparkline(*m_opt.spark, 70, 26, color, 2), 0, Qt::AlignBottom);
    }
    col->addLayout(row);
    m_footer = new AppText(QString(), TextVariant::caption);
    col->addWidget(m_footer);
    col->addStretch(1);
    setChild(body);
    syncFooter();
}

bool StatTile::showsSpark() const { return m_opt.spark && m_opt.spark->size() >= 2; }

std::optional<bool> StatTile::goodChange() const
{
    if (!m_opt.delta)
        return std::nullopt;
    return m_opt.invert ? *m_opt.delta < 0 : *m_opt.delta > 0;
}

void StatTile::syncFooter()
{
    // A zero change looks the same as no delta: the hint, or nothing. Both branches set weight,
    // faintness, colour and visibility, so neither depends on what the footer showed before.
    if (!m_opt.delta || *m_opt.delta == 0) {
        m_footer->setText(m_opt.hint ? *m_opt.hint : Text());
        m_footer->setWeight(std::nullopt)->setFaint(true)->setColor(ColorRef());
        m_footer->setVisible(m_opt.hint.has_value());
        return;
    }
    const double delta = *m_opt.delta;
    m_footer->setText(Text::of([delta] { return format::fmtPct(delta); }));
    m_footer->setWeight(TextWeight::semibold)->setFaint(false);
    m_footer->setColor(goodChange().value_or(false) ? ColorRef(&AppTheme::success) : ColorRef(&AppTheme::danger));
    m_footer->setVisible(true);
}

void StatTile::languageChanged() { GlassCard::languageChanged(); }

} // namespace qm::ui
