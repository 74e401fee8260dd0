#pragma once
#include <QCoro/QCoroTask>

namespace qm {

enum class PushResult { denied, unavailable };

// Device push registration. This platform has no push service, so registering always
// reports unavailable.
class Push {
public:
    Push() = delete;

    // ("register" is reserved by the language.) justEnabled: the user has just switched
    // device notifications on.
    static QCoro::Task<PushResult> registerDevice(bool justEnabled = false);
    // Forgets the device token and, when one was stored, removes it from the service.
    static QCoro::Task<> unregister();
};

} // namespace qm
