#pragma once

namespace qm::desktop {

// Hands the app frame its desktop parts: the bridge around every page and the sidebar's
// update card. Before the root view is built.
void installFrameParts();

} // namespace qm::desktop
