#pragma once
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QVariant>
#include <functional>

namespace engine {

// The two ends of every channel: the platform (host plugins) and the application module.
enum class Side { Platform, App };

using MethodHandler = std::function<QCoro::Task<QVariant>(const QString &method, const QVariant &arguments)>;

// Routes method calls between the host's plugins and the module by channel name.
class Messenger : public QObject {
    Q_OBJECT
public:
    explicit Messenger(QObject *parent = nullptr);
    ~Messenger() override;

    void setHandler(const QString &channel, Side side, MethodHandler handler);
    void clearHandler(const QString &channel, Side side);
    bool hasHandler(const QString &channel, Side side) const;

    // Calls the handler of the other side of the channel. Fails with ChannelError
    // "unknown_channel" when nobody handles it there.
    QCoro::Task<QVariant> send(QString channel, Side from, QString method, QVariant arguments);

private:
    QHash<QString, MethodHandler> m_platform;
    QHash<QString, MethodHandler> m_app;
};

} // namespace engine
