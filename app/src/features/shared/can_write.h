#pragma once
#include <functional>

namespace qm::state {
class Watcher;
}

namespace qm::screens {

// Whether the signed-in member may change the organisation's data, as it is now.
bool canWrite();

// Follows that right through the screen's watcher: `value` takes it now and after every
// change, and `onChange` runs after each change (not now).
void followCanWrite(state::Watcher &watcher, bool &value, std::function<void()> onChange);

} // namespace qm::screens
