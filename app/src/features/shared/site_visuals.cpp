/*
 * Turns scores and severities into the hue, text and badge that cards show.
 */
#include "features/shared/site_visuals.h"
#include "core/format.h"
#include "core/i18n.h"
#include "ui/primitives/app_badge.h"

namespace qm::screens {

Hue scoreHue(std::optional<double> score, Hue none)
{
    switch (format::scoreTone(score)) {
    case Tone::success: return Hue::lime;
    case Tone::warning: return Hue::warning;
    case Tone::danger: return Hue::magenta;
    // Tones other than the three above take the caller's hue.
    default: return none;
    }
}

ui::Text severityCountText(qint64 count, const QString &severity)
{
    const QString key = QStringLiteral("severity.") + severity;
    // Captures the key and not its translation, so the severity is looked up each time the text is
    // evaluated.
    return ui::Text::of([count, key] { return QString::number(count) + QLatin1Char(' ') + i18n::tr(key); });
}

ui::AppBadge *severityCountBadge(qint64 count, const QString &severity, Tone tone)
{
    return new ui::AppBadge(severityCountText(count, severity), tone);
}

} // namespace qm::screens
