/*
 * Ties a channel name and a side to a messenger that may be deleted first: from then on setting or
 * clearing a handler does nothing and invoke fails its task.
 */
#include "engine/method_channel.h"
#include "engine/channel_error.h"

namespace engine {

MethodChannel::MethodChannel(QString name, Messenger *messenger, Side side) : m_name(std::move(name)), m_messenger(messenger), m_side(side)
{
}

void MethodChannel::setMethodCallHandler(MethodHandler handler)
{
    if (m_messenger)
        m_messenger->setHandler(m_name, m_side, std::move(handler));
}

void MethodChannel::clearMethodCallHandler()
{
    if (m_messenger)
        m_messenger->clearHandler(m_name, m_side);
}

QCoro::Task<QVariant> MethodChannel::invoke(QString method, QVariant arguments) const
{
    if (!m_messenger)
        throw ChannelError(QStringLiteral("unknown_channel"), QStringLiteral("the engine is gone"));
    // Passes this channel's own side; send picks the opposite one.
    co_return co_await m_messenger->send(m_name, m_side, std::move(method), std::move(arguments));
}

} // namespace engine
