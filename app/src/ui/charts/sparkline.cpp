/*
 * Paints three small charts and describes each to assistive technology in a translated sentence.
 * Numbers become geometry apart from the painting, in layoutPoints, percent and bars, and colours
 * are resolved from the theme while painting. ProgressBar's glow is the exception: it is an image
 * kept in a GlowLayer, so a change of value, size or theme has to rebuild it through updateGlow.
 */
#include "ui/charts/sparkline.h"
#include "core/format.h"
#include "core/i18n.h"
#include "ui/blur.h"
#include "ui/glow_layer.h"
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace qm::ui {

namespace {
// Drops NaN and infinities, which would otherwise spoil the minimum, the range and the positions
// in layoutPoints; {1, NaN, 3} becomes {1, 3}, so the neighbours are joined directly.
QList<double> finite(const QList<double> &values)
{
    QList<double> out;
    for (double v : values)
        if (std::isfinite(v))
            out.append(v);
    return out;
}
} // namespace

Sparkline::Sparkline(QList<double> values, std::optional<qreal> width, qreal height, ColorRef color, qreal stroke, QWidget *parent)
    : KitWidget(parent), m_points(finite(values)), m_width(width), m_height(height), m_color(std::move(color)), m_stroke(stroke)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (width)
        setFixedSize(int(std::ceil(*width)), int(std::ceil(height)));
    else {
        setFixedHeight(int(std::ceil(height)));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

void Sparkline::setValues(QList<double> values)
{
    m_points = finite(values);
    update();
    notifyAccessibleText();
}

QString Sparkline::accessibleText() const
{
    if (m_points.isEmpty())
        return i18n::tr(QStringLiteral("charts.empty"));
    const double first = m_points.first();
    const double last = m_points.last();
    // Dividing by the absolute first value keeps the sign of the movement: from -50 to -25 is +50.
    // A single point, or a first value of zero, has no percentage and passes nullopt.
    const std::optional<double> change =
        m_points.size() >= 2 && first != 0 ? std::optional<double>((last - first) / std::abs(first) * 100) : std::nullopt;
    return i18n::tr(QStringLiteral("charts.trend"),
                    {{QStringLiteral("last"), format::fmtNumber(last, std::abs(last) < 10 && last != std::floor(last) ? 1 : 0)},
                     {QStringLiteral("change"), format::fmtPct(change)}});
}

QSize Sparkline::sizeHint() const { return {int(std::ceil(m_width.value_or(120))), int(std::ceil(m_height))}; }

QList<QPointF> Sparkline::layoutPoints(const QList<double> &points, QSizeF size)
{
    QList<QPointF> out;
    const qsizetype n = points.size();
    if (n < 2)
        return out;
    const auto [loIt, hiIt] = std::minmax_element(points.begin(), points.end());
    const double lo = *loIt;
    // A flat series would divide by zero; with a range of 1 its points all lie on the lower line,
    // at h - 2.
    const double range = *hiIt - lo == 0 ? 1 : *hiIt - lo;
    const qreal w = size.width();
    const qreal h = size.height();
    // Insets of 1 px at the sides and 2 px above and below leave room for the stroke. On 70 by 26,
    // the values 10, 20, 15 land at (1, 24), (35, 2) and (69, 13).
    for (qsizetype i = 0; i < n; ++i)
        out.append(QPointF(qreal(i) / qreal(n - 1) * (w - 2) + 1, h - 2 - (points[i] - lo) / range * (h - 4)));
    return out;
}

void Sparkline::paintEvent(QPaintEvent *)
{
    const QList<QPointF> pts = layoutPoints(m_points, size());
    if (pts.size() < 2)
        return;
    const QColor c = m_color.resolveOr(th(), th().cyan);
    QPainterPath line(pts.first());
    for (qsizetype i = 1; i < pts.size(); ++i)
        line.lineTo(pts[i]);
    // The copy is closed along the bottom edge for the fill; line itself stays open, so the stroke
    // follows the values only.
    QPainterPath area = line;
    area.lineTo(pts.last().x(), height());
    area.lineTo(pts.first().x(), height());
    area.closeSubpath();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, ColorAlpha::op(c, 0.45));
    g.setColorAt(1, ColorAlpha::op(c, 0));
    p.fillPath(area, g);
    p.setPen(QPen(c, m_stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
}

// ---- ProgressBar

ProgressBar::ProgressBar(double value, ColorRef color, int max, qreal height, QWidget *parent)
    : KitWidget(parent), m_value(value), m_color(std::move(color)), m_max(max), m_height(height)
{
    setFixedHeight(int(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressBar::setValue(double value)
{
    m_value = value;
    updateGlow();
    update();
    notifyAccessibleText();
}

QString ProgressBar::accessibleText() const
{
    return i18n::tr(QStringLiteral("charts.progress"), {{QStringLiteral("p"), format::fmtNumber(percent())}});
}

QString Bars::accessibleText() const
{
    if (m_values.isEmpty())
        return i18n::tr(QStringLiteral("charts.empty"));
    const double top = *std::max_element(m_values.begin(), m_values.end());
    return i18n::tr(QStringLiteral("charts.bars"),
                    {{QStringLiteral("n"), QString::number(m_values.size())},
                     {QStringLiteral("last"), format::fmtNumber(m_values.last())},
                     {QStringLiteral("max"), format::fmtNumber(top)}});
}

qreal ProgressBar::percent() const
{
    // Guards the division. 30 of 40 gives 75 and 50 of 40 gives 100, but a negative value stays
    // negative here and is raised to 0 by the drawing code.
    if (m_max == 0 || !std::isfinite(m_value))
        return 0;
    return std::min(100.0, m_value / m_max * 100.0);
}

void ProgressBar::resizeEvent(QResizeEvent *e)
{
    KitWidget::resizeEvent(e);
    updateGlow();
}

void ProgressBar::themeChanged() { updateGlow(); }

void ProgressBar::updateGlow()
{
    // Must match the fill width in paintEvent, or glow and bar drift apart: 75 percent of 200 px
    // is 150.
    const qreal w = std::max<qreal>(0, percent()) / 100 * width();
    if (w <= 0) {
        if (m_glow)
            m_glow->clear();
        return;
    }
    if (!m_glow)
        m_glow = new GlowLayer(this);
    QPointF offset;
    const QColor c = ColorAlpha::op(m_color.resolveOr(th(), th().cyan), 0.7);
    const QImage img = blur::roundedRect(QSizeF(w, m_height), 3, blur::sigmaOfRadius(6), c, devicePixelRatioF(), &offset);
    m_glow->setImage(img, offset);
}

void ProgressBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kit().track);
    p.drawRoundedRect(QRectF(0, 0, width(), m_height), 3, 3);
    const qreal w = std::max<qreal>(0, percent()) / 100 * width();
    if (w > 0) {
        p.setBrush(m_color.resolveOr(th(), th().cyan));
        p.drawRoundedRect(QRectF(0, 0, w, m_height), 3, 3);
    }
}

// ---- Bars

Bars::Bars(QList<double> values, ColorRef color, qreal height, QWidget *parent)
    : KitWidget(parent), m_values(std::move(values)), m_color(std::move(color)), m_height(height)
{
    setFixedHeight(int(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QList<Bars::Bar> Bars::bars(qreal width) const
{
    QList<Bar> out;
    const qsizetype n = m_values.size();
    if (n == 0)
        return out;
    // Starting at 1 avoids a division by zero and keeps small values small: a lone 0.5 fills half
    // the height, not all of it.
    double top = 1;
    for (double v : m_values)
        if (std::isfinite(v))
            top = std::max(top, v);
    // n bars have n - 1 gaps: 5 bars in 120 px are (120 - 8) / 5 = 22.4 wide, and the last ends at
    // 4 × 24.4 + 22.4 = 120.
    const qreal barW = (width - 2 * (n - 1)) / n;
    const AppTheme &t = th();
    for (qsizetype i = 0; i < n; ++i) {
        // A non-finite value keeps its slot as a zero, drawn like a zero or negative value as a 2
        // px stub.
        const double v = std::isfinite(m_values[i]) ? m_values[i] : 0;
        const qreal h = std::max<qreal>(2, v / top * m_height);
        Bar b;
        b.rect = QRectF(i * (barW + 2), m_height - h, barW, h);
        // Four bars get 0.4, 0.6, 0.8 and 1; the divisor of at least 1 lets a single bar through
        // at 0.4.
        b.opacity = 0.4 + 0.6 * qreal(i) / qreal(std::max<qsizetype>(n - 1, 1));
        b.color = m_color.isSet() ? m_color.resolve(t) : (i == n - 1 ? t.accent : t.cyan);
        out.append(b);
    }
    return out;
}

void Bars::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (const Bar &b : bars(width())) {
        p.setOpacity(b.opacity);
        p.setBrush(b.color);
        p.drawRoundedRect(b.rect, 3, 3);
    }
}

} // namespace qm::ui
