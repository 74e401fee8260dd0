#pragma once
#include "link_socket.h"
namespace engine {
class PluginRegistrar;
}

// Incoming links: the first argument of a start, and links that a later start hands
// over to the running program.
void RegisterDeepLinksPlugin(engine::PluginRegistrar *registrar);
