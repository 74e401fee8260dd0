#pragma once

class QKeyEvent;

namespace qm::ui::press_gate {

// One press acts once. A double press is one press: the second click of a double click and
// a key struck again within the double-click interval are the rest of the press that began
// it. They act on nothing, whatever lies under the pointer or holds the focus by then (the
// stop control that took the send button's place, the page beneath one that closed, the
// next control the focus fell to). Kit widgets swallow both; a one-line field swallows its
// Enter. A press that begins after the double-click interval acts as any press does.

// Watches the keys the window system hands to the program's windows (done by the first
// kit widget).
void install();

// Whether `e`, a key press on its way to a widget, is the rest of a double press: the same
// key with the same modifiers, to the same window, as the window system's previous key
// press, within the double-click interval of it, or held down. Key events made inside the program (not
// through a window) are never the rest of anything.
bool isRestOfDoublePress(const QKeyEvent *e);

// Space, Return and Enter: the keys that press the focused control.
bool isPressKey(const QKeyEvent *e);

} // namespace qm::ui::press_gate
