#pragma once
#include <QColor>

namespace qm {

struct AppTheme;

// The semantic colour role of badges, dots, tiles and charts.
enum class Tone { brand, accent, success, warning, serious, danger, info, neutral, cyan, violet, magenta };

// The colour a component given this tone draws with, from the theme's fields.
QColor toneColor(const AppTheme &theme, Tone tone);

} // namespace qm
