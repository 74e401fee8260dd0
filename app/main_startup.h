#pragma once
#include <QCoro/QCoroTask>
#include <functional>

namespace qm::main {

// The module's start-up, run once by the entry.
QCoro::Task<> main();
// What a failed start-up does with its exit code (ends the process by default).
void setStartupFailureHandler(std::function<void(int)> handler);

} // namespace qm::main
