/*
 * Declares the function that creates the URL launcher plugin.
 */
#pragma once
namespace engine {
class PluginRegistrar;
}
void RegisterUrlLauncherPlugin(engine::PluginRegistrar *registrar);
