#pragma once
#include <QString>
#include <QStringList>
namespace engine { class PluginRegistrar; }

// Incoming links: the first argument of a start, and links that a second start hands
// over to the running program.
void RegisterDeepLinksPlugin(engine::PluginRegistrar *registrar);

namespace deep_links {
// True when the first argument is a link and a running program took it; the second
// start then ends.
bool forwardToRunningInstance(const QStringList &arguments, int timeoutMs = 2000);
bool isLink(const QString &argument);
QString serverName();
}
