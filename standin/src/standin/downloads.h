#pragma once

#include "standin/http_types.h"

namespace qm::standin {
class State;
}

namespace qm::standin::downloads {

// The download folder: the two update manifests, made from the fixture and the installer on disk,
// and the files under the fixture folder "downloads/".
Reply serve(const Request &request, State &state, quint16 port);

} // namespace qm::standin::downloads
