/*
 * Links a plugin to its channel: the module's calls arrive in handle, and events leave through
 * notifyModule or, unawaited, through post.
 */
#include "engine/plugin_base.h"
#include <QDebug>

namespace engine {

PluginBase::PluginBase(PluginRegistrar *registrar, const QString &channel)
    : QObject(registrar), m_registrar(registrar), m_channel(channel, registrar->messenger(), Side::Platform)
{
    // Arguments that are not a map reach handle as an empty map.
    m_channel.setMethodCallHandler([this](const QString &method, const QVariant &arguments) { return handle(method, arguments.toMap()); });
}

// The messenger's handler holds a bare pointer to this object, so it must go no later than here.
PluginBase::~PluginBase() { m_channel.clearMethodCallHandler(); }

QCoro::Task<QVariant> PluginBase::notifyModule(QString method, QVariantMap arguments)
{
    co_return co_await m_channel.invoke(std::move(method), std::move(arguments));
}

namespace {
QCoro::Task<> postGuarded(QCoro::Task<QVariant> call, QString channel)
{
    try {
        co_await std::move(call);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("[%1]").arg(channel) << "event not delivered:" << e.what();
    }
}
} // namespace

void PluginBase::post(const QString &method, const QVariantMap &arguments)
{
    // The dropped task still runs to its end, as QCoro tasks start at once and outlive their Task
    // object.
    postGuarded(notifyModule(method, arguments), m_channel.name());
}

void PluginBase::unknownMethod(const QString &method) { throw ChannelError(QStringLiteral("unknown_method"), method); }

} // namespace engine
