#include "deep_links_plugin.h"
#include <engine/plugin_base.h>
#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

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
        // The start claimed the socket before the window opened, unless another program
        // answers on it; then that one keeps receiving the links.
        m_server = deep_links::claimSocket();
        if (!m_server)
            return;
        m_server->setParent(this);
        connect(m_server, &QLocalServer::newConnection, this, &DeepLinksPlugin::acceptAll);
        // Connections that came in before this program listened to its socket.
        acceptAll();
    }

    void acceptAll()
    {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            // Any local program of this user may connect: what one sends is bounded in
            // size (the buffer holds one message and its line break) and in time.
            socket->setReadBufferSize(deep_links::kMaxMessage + 1);
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
            QTimer::singleShot(deep_links::kConnectionTime, socket, [socket] { drop(socket, "took too long"); });
            if (socket->canReadLine())
                readFrom(socket);
        }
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
