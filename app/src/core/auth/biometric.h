#pragma once
#include <QCoro/QCoroTask>

namespace qm {

enum class BiometricKind { biometric };

struct BiometricInfo {
    bool available = false;
    BiometricKind kind = BiometricKind::biometric;
};

namespace biometric {

// The preference "qm.biometric" is "1".
bool isBiometricEnabled();
// This platform offers no biometric method.
QCoro::Task<BiometricInfo> getBiometricInfo();
// True when the user passed the platform's prompt; any failure gives false.
QCoro::Task<bool> authenticateBiometric();

} // namespace biometric
} // namespace qm
