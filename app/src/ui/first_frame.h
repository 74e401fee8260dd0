#pragma once
#include <functional>

class QObject;
class QWidget;

namespace qm::ui {

// Writes `line` to the debug output once per run, when `view` is first painted into a
// window on screen: where the start-up benchmark stops its clocks.
void logFirstFrameOnScreen(QWidget *view, const char *line);
// Calls `then` once, on the turn after the first of these lines is written (the turn after
// this call when one was written already), unless `context` is gone by then: for work that
// should not hold up the first page a user sees.
void afterFirstPageOnScreen(QObject *context, std::function<void()> then);

} // namespace qm::ui
