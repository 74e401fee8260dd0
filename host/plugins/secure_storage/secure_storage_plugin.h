#pragma once
namespace engine {
class PluginRegistrar;
}
// Secure storage in the system keychain (Secret Service on Linux).
void RegisterSecureStoragePlugin(engine::PluginRegistrar *registrar);
