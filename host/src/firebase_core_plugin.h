#pragma once
namespace engine {
class PluginRegistrar;
}
// Registered with the others; the module never calls it.
void RegisterFirebaseCorePlugin(engine::PluginRegistrar *registrar);
