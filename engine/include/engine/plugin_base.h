#pragma once
#include "engine/channel_error.h"
#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"
#include <QObject>

namespace engine {

// A plugin: one object per engine, parented to its registrar, answering on one channel.
class PluginBase : public QObject {
    Q_OBJECT
public:
    PluginBase(PluginRegistrar *registrar, const QString &channel);
    ~PluginBase() override;

protected:
    virtual QCoro::Task<QVariant> handle(QString method, QVariantMap arguments) = 0;
    // Sends an event to the module (a call of `method` on the module's side of the channel).
    QCoro::Task<QVariant> notifyModule(QString method, QVariantMap arguments);
    // The same, without waiting; failures (no listener in the module yet) are logged.
    void post(const QString &method, const QVariantMap &arguments);

    PluginRegistrar *registrar() const { return m_registrar; }
    [[noreturn]] static void unknownMethod(const QString &method);

private:
    PluginRegistrar *m_registrar;
    MethodChannel m_channel;
};

} // namespace engine
