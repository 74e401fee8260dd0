/*
 * Answers registration with a fixed result; unregistering clears the token in memory, then in the
 * preferences, then at the service.
 */
#include "core/push/push.h"
#include "core/api/calls_account.h"
#include "core/prefs.h"
#include <QUrl>
#include <optional>

namespace qm {

namespace {
std::optional<QString> &_deviceToken()
{
    static std::optional<QString> token;
    return token;
}
} // namespace

QCoro::Task<PushResult> Push::registerDevice(bool justEnabled)
{
    Q_UNUSED(justEnabled);
    co_return PushResult::unavailable;
}

QCoro::Task<> Push::unregister()
{
    const std::optional<QString> stored = Prefs::get(QStringLiteral("qm.pushToken"));
    _deviceToken().reset();
    if (!stored)
        co_return;
    co_await Prefs::set(QStringLiteral("qm.pushToken"), std::nullopt);
    try {
        // Uses the copy taken at the start, since the entry is gone by now. A failure here does
        // not reach the caller.
        co_await api::removeDevice(*stored);
    } catch (...) {
    }
}

} // namespace qm
