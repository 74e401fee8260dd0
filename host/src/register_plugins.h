#pragma once
namespace engine {
class Engine;
}
// Registers the platform plugins with the engine, in their fixed order.
void RegisterAllPlugins(engine::Engine *engine);
