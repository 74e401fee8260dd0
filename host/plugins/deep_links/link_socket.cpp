#include "link_socket.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStringDecoder>
#include <unistd.h>

namespace deep_links {

namespace {

QPointer<QLocalServer> g_claimed;

// Neither a socket nor anyone behind it: only then may a start listen on the name.
bool nobodyThere(const QLocalSocket &socket)
{
    return socket.error() == QLocalSocket::ServerNotFoundError || socket.error() == QLocalSocket::ConnectionRefusedError;
}

// A program answers on the socket when it accepts, or when its queue is full: a stopped
// or busy program still has its connections queued by the system.
bool someoneAnswers()
{
    QLocalSocket probe;
    probe.connectToServer(serverName());
    if (probe.waitForConnected(1000)) {
        probe.abort();
        return true;
    }
    return !nobodyThere(probe);
}

QString lockPath()
{
    const QString name = serverName();
    return (QDir::isAbsolutePath(name) ? name : QDir(QDir::tempPath()).filePath(name)) + QStringLiteral(".lock");
}

} // namespace

bool isLink(const QString &argument)
{
    return argument.startsWith(QLatin1String("quillmor:"), Qt::CaseInsensitive)
        || argument.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || argument.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}

QString serverName()
{
    // In the user's private runtime folder where there is one, so other users cannot
    // talk to this program.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(QStringLiteral("quillmor-links"));
    return QStringLiteral("quillmor-links-%1").arg(::getuid());
}

QStringList takeLinks(QIODevice &connection, bool &tooLong)
{
    QStringList links;
    tooLong = false;
    while (connection.canReadLine()) {
        const QByteArray line = connection.readLine(kMaxMessage + 2);
        if (!line.endsWith('\n')) {
            tooLong = true;
            return links;
        }
        // A line that is not UTF-8 is no link this program sent: its decoding would be
        // another link (each bad byte a U+FFFD of three bytes) and could pass the size cap.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString link = QString(utf8(line)).trimmed();
        if (!utf8.hasError() && isLink(link))
            links << link;
    }
    tooLong = connection.bytesAvailable() > kMaxMessage;
    return links;
}

HandOver handOver(const QString &link, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return nobodyThere(socket) ? HandOver::nobodyListens : HandOver::notTaken;
    socket.write(link.toUtf8() + '\n');
    socket.flush();
    // The listening program answers "ok" once it has the link.
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(int(deadline.remainingTime())))
        answer += socket.readAll();
    socket.abort();
    return answer.startsWith("ok\n") ? HandOver::taken : HandOver::notTaken;
}

QLocalServer *claimSocket()
{
    if (g_claimed)
        return g_claimed;
    // Starts that look at the socket at the same moment take turns, so that only one of
    // them finds it unanswered and listens on it.
    QLockFile lock(lockPath());
    if (!lock.tryLock(kHandOverTime)) {
        qWarning().noquote() << "[deep_links] cannot receive links: the socket stays locked";
        return nullptr;
    }
    if (someoneAnswers()) {
        qWarning().noquote() << "[deep_links] another instance receives links";
        return nullptr;
    }
    QLocalServer::removeServer(serverName());
    auto *server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // Many starts at once wait in the system's queue rather than retrying.
    server->setListenBacklogSize(128);
    if (!server->listen(serverName())) {
        qWarning().noquote() << "[deep_links] cannot receive links:" << server->errorString();
        delete server;
        return nullptr;
    }
    g_claimed = server;
    return server;
}

Start begin(const QStringList &arguments)
{
    if (arguments.isEmpty() || !isLink(arguments.constFirst())) {
        claimSocket();
        return {};
    }
    const QString link = arguments.constFirst();
    if (link.toUtf8().size() > kMaxMessage)
        return {Start::Outcome::refused, QStringLiteral("a link longer than %1 bytes is not opened").arg(kMaxMessage)};
    // A program that starts at the same moment may take the socket between the hand-over
    // and the claim; the link then goes to it after all.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const HandOver handed = handOver(link);
        if (handed == HandOver::taken)
            return {Start::Outcome::handedOver, {}};
        if (handed == HandOver::notTaken && someoneAnswers())
            return {Start::Outcome::refused, QStringLiteral("the running program did not take the link")};
        // Nobody to hand it to: this start is the program, with the socket when it can
        // listen on it.
        if (claimSocket() || !someoneAnswers())
            return {};
    }
    return {Start::Outcome::refused, QStringLiteral("no program took the link")};
}

} // namespace deep_links
