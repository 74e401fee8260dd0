#pragma once
#include <QCoro/QCoroTask>

namespace qm::desktop_bridge {

// Size, limits, title, centring, show and focus, and close prevention on: from here on
// the window's close button only asks the module what to do.
QCoro::Task<> initDesktopWindow();

} // namespace qm::desktop_bridge
