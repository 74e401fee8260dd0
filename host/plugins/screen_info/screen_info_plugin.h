/*
 * Declares the function that creates the screen information channel plugin.
 */
#pragma once
namespace engine {
class PluginRegistrar;
}
void RegisterScreenInfoPlugin(engine::PluginRegistrar *registrar);
