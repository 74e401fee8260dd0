#include "deep_links_plugin.h"
#include <engine/plugin_base.h>
#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <unistd.h>

namespace deep_links {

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

bool forwardToRunningInstance(const QStringList &arguments, int timeoutMs)
{
    if (arguments.isEmpty() || !isLink(arguments.constFirst()))
        return false;
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(arguments.constFirst().toUtf8() + '\n');
    socket.flush();
    socket.waitForBytesWritten(timeoutMs);
    // The running program answers "ok" once it has the link.
    const bool taken = socket.waitForReadyRead(timeoutMs) && socket.readAll().startsWith("ok");
    socket.disconnectFromServer();
    return taken;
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
        const QString link = QString::fromUtf8(line).trimmed();
        if (isLink(link))
            links << link;
    }
    tooLong = connection.bytesAvailable() > kMaxMessage;
    return links;
}

} // namespace deep_links

namespace {

class DeepLinksPlugin final : public engine::PluginBase {
public:
    explicit DeepLinksPlugin(engine::PluginRegistrar *r) : PluginBase(r, QStringLiteral("quillmor/deep_links"))
    {
        const QStringList args = QCoreApplication::arguments().mid(1);
        if (!args.isEmpty() && deep_links::isLink(args.constFirst()))
            m_initial = args.constFirst();
        listen();
    }

protected:
    QCoro::Task<QVariant> handle(QString method, QVariantMap) override
    {
        if (method != QLatin1String("getInitialLink"))
            unknownMethod(method);
        // From now on the module listens: links that came early follow as events.
        m_moduleListens = true;
        const QStringList early = std::exchange(m_pending, {});
        for (const QString &link : early)
            deliver(link);
        co_return m_initial.isEmpty() ? QVariant() : QVariant(m_initial);
    }

private:
    void listen()
    {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        if (!m_server->listen(deep_links::serverName())) {
            QLocalSocket probe;
            probe.connectToServer(deep_links::serverName());
            if (probe.waitForConnected(300)) {
                // Another running program receives the links.
                qWarning().noquote() << "[deep_links] another instance receives links";
                return;
            }
            // A socket left by a program that ended without closing it.
            QLocalServer::removeServer(deep_links::serverName());
            if (!m_server->listen(deep_links::serverName()))
                qWarning().noquote() << "[deep_links] cannot receive links:" << m_server->errorString();
        }
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *socket = m_server->nextPendingConnection()) {
                // Any local program of this user may connect: what one sends is bounded in
                // size (the buffer holds one message and its line break) and in time.
                socket->setReadBufferSize(deep_links::kMaxMessage + 1);
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
                QTimer::singleShot(deep_links::kConnectionTime, socket, [socket] { drop(socket, "took too long"); });
            }
        });
    }

    static void drop(QLocalSocket *socket, const char *why)
    {
        qWarning().noquote() << "[deep_links] dropped a connection that" << why;
        socket->abort();
        socket->deleteLater();
    }

    void readFrom(QLocalSocket *socket)
    {
        bool tooLong = false;
        for (const QString &link : deep_links::takeLinks(*socket, tooLong)) {
            socket->write("ok\n");
            socket->flush();
            if (m_moduleListens)
                deliver(link);
            else
                m_pending << link;
        }
        if (tooLong)
            drop(socket, "sent too long a message");
    }

    void deliver(const QString &link) { post(QStringLiteral("onLink"), {{QStringLiteral("url"), link}}); }

    QLocalServer *m_server = nullptr;
    QString m_initial;
    QStringList m_pending;
    bool m_moduleListens = false;
};
} // namespace

void RegisterDeepLinksPlugin(engine::PluginRegistrar *registrar) { new DeepLinksPlugin(registrar); }
