#pragma once
namespace engine {
class PluginRegistrar;
}
// Control of the top-level window that shows the engine's view.
void RegisterWindowPlugin(engine::PluginRegistrar *registrar);
