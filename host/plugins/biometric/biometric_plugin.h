#pragma once
namespace engine {
class PluginRegistrar;
}
// Biometric prompt: this desktop offers no biometric method.
void RegisterBiometricPlugin(engine::PluginRegistrar *registrar);
