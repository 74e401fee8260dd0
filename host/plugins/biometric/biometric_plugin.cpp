/*
 * Answers the biometric channel for a device without any method: availability is false, the list
 * of methods is empty, and authenticating fails with an error.
 */
#include "biometric_plugin.h"
#include <engine/plugin_base.h>

namespace {
class BiometricPlugin final : public engine::PluginBase {
public:
    explicit BiometricPlugin(engine::PluginRegistrar *r) : PluginBase(r, QStringLiteral("quillmor/biometric")) {}

protected:
    QCoro::Task<QVariant> handle(QString method, QVariantMap) override
    {
        if (method == QLatin1String("isAvailable"))
            co_return false;
        if (method == QLatin1String("availableMethods"))
            co_return QVariantList{};
        // Thrown inside a coroutine, so the error is kept in the task and reaches whoever awaits
        // it.
        if (method == QLatin1String("authenticate"))
            throw engine::ChannelError(QStringLiteral("not_available"), QStringLiteral("no biometric method on this device"));
        unknownMethod(method);
    }
};
} // namespace

void RegisterBiometricPlugin(engine::PluginRegistrar *registrar) { new BiometricPlugin(registrar); }
