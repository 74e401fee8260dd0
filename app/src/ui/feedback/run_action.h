#pragma once
#include "core/api/client.h"
#include "ui/feedback/toast.h"
#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <optional>

namespace qm::feedback {

// Runs a change against the service: on success shows `success` as a toast when given and
// gives true; on any failure shows the error's user text as an error toast and gives
// false. Never throws. `action` is called without arguments and returns a task.
template <class F>
QCoro::Task<bool> runAction(F action, std::optional<QString> success = std::nullopt)
{
    try {
        co_await action();
    } catch (...) {
        Toast::error(client::errorMessage(std::current_exception()));
        co_return false;
    }
    if (success)
        Toast::success(*success);
    co_return true;
}

} // namespace qm::feedback
