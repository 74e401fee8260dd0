#pragma once
#include <QString>

namespace qm::ui {

// The standard components' own words (tooltips and accessible names of the kit's icon
// buttons), from the bundles' "common" texts.
enum class ToolkitText { back, close, refresh, showText, hideText, dismiss };
QString toolkitText(ToolkitText which);

} // namespace qm::ui
