#pragma once
#include <QString>
#include <QStringList>

class QIODevice;
class QLocalServer;

// The link socket: one program of the user listens on it, and a start with a link hands
// the link to that program instead of opening another one.
namespace deep_links {

// A forwarded link is one line of at most this many bytes; a connection lives at most
// this long (ms). Past either, the listening program drops it.
inline constexpr qint64 kMaxMessage = 8 * 1024;
inline constexpr int kConnectionTime = 5000;
// How long a start waits for the listening program to take its link (ms): a busy one
// (a loaded machine, a debugger) answers late, but it answers.
inline constexpr int kHandOverTime = 30000;

bool isLink(const QString &argument);
QString serverName();
// The links among the complete lines waiting on a connection, trimmed, in order. Stops with
// `tooLong` set at a line, or a wait for a line break, of more than kMaxMessage bytes.
QStringList takeLinks(QIODevice &connection, bool &tooLong);

enum class HandOver { taken, nobodyListens, notTaken };
// Sends one link to the program that listens on the socket and waits for it to say so.
HandOver handOver(const QString &link, int timeoutMs = kHandOverTime);

// This program's socket: the one it already listens on, or a new one when no other
// program answers on the name (a socket file that nobody answers on is left by a program
// that ended, and is replaced). None while another program answers. The caller may take
// it over as a child.
QLocalServer *claimSocket();

// What a start does before it opens a window: run as a program (listening on the socket
// when nobody else does), end because the running program took its link, or end with
// the reason when the link cannot be delivered.
struct Start {
    enum class Outcome { run, handedOver, refused };
    Outcome outcome = Outcome::run;
    QString reason;
};
Start begin(const QStringList &arguments);

} // namespace deep_links
