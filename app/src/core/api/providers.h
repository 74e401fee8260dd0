#pragma once

namespace qm::providers {

// Bumps the cache epoch: every live session-bound cell fetches again.
void clearQueryCache();

} // namespace qm::providers
