#pragma once

class QWidget;

namespace qm::ui {

// Writes `line` to the debug output once per run, when `view` is first painted into a
// window on screen: where the start-up benchmark stops its clocks.
void logFirstFrameOnScreen(QWidget *view, const char *line);

} // namespace qm::ui
