#pragma once
#include "engine/messenger.h"
#include <QPointer>

namespace engine {

// One named channel as seen from one side. Plugins create theirs with Side::Platform, the
// module with Side::App. Arguments and results are plain data (maps, lists, scalars).
class MethodChannel {
public:
    MethodChannel(QString name, Messenger *messenger, Side side = Side::App);

    const QString &name() const { return m_name; }
    void setMethodCallHandler(MethodHandler handler);
    void clearMethodCallHandler();

    // Invokes a method on the other side. An unknown channel or method, or a failing
    // handler, fails the task with ChannelError.
    QCoro::Task<QVariant> invoke(QString method, QVariant arguments = {}) const;

private:
    QString m_name;
    QPointer<Messenger> m_messenger;
    Side m_side;
};

} // namespace engine
