/*
 * Declares the tray plugin's registration, with the registrar only forward-declared.
 */
#pragma once
namespace engine {
class PluginRegistrar;
}
void RegisterTrayPlugin(engine::PluginRegistrar *registrar);
