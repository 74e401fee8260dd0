#pragma once
namespace engine {
class PluginRegistrar;
}
// Sharing: the Linux form puts the text on the clipboard and says so.
void RegisterSharePlugin(engine::PluginRegistrar *registrar);
