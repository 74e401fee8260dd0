#pragma once
#include "core/theme.h"
#include "core/tone.h"
#include <QString>
#include <optional>

class QWidget;

namespace qm::ui {
class AppBadge;
class Text;
} // namespace qm::ui

// Pieces several site and overview cards draw alike.
namespace qm::screens {

// The card hue of a health score: lime, warning or magenta by its tone; `none` for a
// missing score (the cards disagree there: neutral on site cards, magenta on the overview).
Hue scoreHue(std::optional<double> score, Hue none);

// "3 Critical": the count, a blank and the translated severity, in the tone.
ui::AppBadge *severityCountBadge(qint64 count, const QString &severity, Tone tone);
// The text of that badge, for one that shows another count.
ui::Text severityCountText(qint64 count, const QString &severity);

} // namespace qm::screens
