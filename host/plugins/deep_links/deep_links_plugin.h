#pragma once
#include <QString>
#include <QStringList>
class QIODevice;
namespace engine { class PluginRegistrar; }

// Incoming links: the first argument of a start, and links that a second start hands
// over to the running program.
void RegisterDeepLinksPlugin(engine::PluginRegistrar *registrar);

namespace deep_links {
// A forwarded link is one line of at most this many bytes; a connection lives at most
// this long (ms). Past either, the running program drops it.
inline constexpr qint64 kMaxMessage = 8 * 1024;
inline constexpr int kConnectionTime = 5000;

// True when the first argument is a link and a running program took it; the second
// start then ends.
bool forwardToRunningInstance(const QStringList &arguments, int timeoutMs = 2000);
bool isLink(const QString &argument);
// The links among the complete lines waiting on a connection, trimmed, in order. Stops with
// `tooLong` set at a line, or a wait for a line break, of more than kMaxMessage bytes.
QStringList takeLinks(QIODevice &connection, bool &tooLong);
QString serverName();
}
