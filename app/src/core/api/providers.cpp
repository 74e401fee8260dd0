#include "core/api/providers.h"

namespace qm::providers {

// Replaced by the cache epoch once the data cells are in.
void clearQueryCache() {}

} // namespace qm::providers
