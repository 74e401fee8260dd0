/*
 * Declares the function that creates the folder picker's channel plugin.
 */
#pragma once
namespace engine {
class PluginRegistrar;
}
void RegisterFolderPickerPlugin(engine::PluginRegistrar *registrar);
