/*
 * Keeps one handler table per side and passes each call to the table opposite the caller's side.
 * The lookup happens at the call, so a handler must be set before the first send that needs it.
 */
#include "engine/messenger.h"
#include "engine/channel_error.h"

namespace engine {

Messenger::Messenger(QObject *parent) : QObject(parent) {}
Messenger::~Messenger() = default;

// A second handler for the same channel and side replaces the first.
void Messenger::setHandler(const QString &channel, Side side, MethodHandler handler)
{
    (side == Side::Platform ? m_platform : m_app).insert(channel, std::move(handler));
}

void Messenger::clearHandler(const QString &channel, Side side) { (side == Side::Platform ? m_platform : m_app).remove(channel); }

bool Messenger::hasHandler(const QString &channel, Side side) const
{
    return (side == Side::Platform ? m_platform : m_app).contains(channel);
}

QCoro::Task<QVariant> Messenger::send(QString channel, Side from, QString method, QVariant arguments)
{
    const auto &targets = from == Side::App ? m_platform : m_app;
    const auto it = targets.constFind(channel);
    if (it == targets.constEnd())
        throw ChannelError(QStringLiteral("unknown_channel"), QStringLiteral("no handler for ") + channel);
    // Copy: the handler may replace itself while the call is suspended.
    MethodHandler handler = it.value();
    try {
        co_return co_await handler(method, arguments);
    } catch (const ChannelError &) {
        // Rethrown as it is, so that a code such as unknown_method reaches the caller;
        // ChannelError is itself a std::exception and would otherwise become handler_failed below.
        throw;
    } catch (const std::exception &e) {
        throw ChannelError(QStringLiteral("handler_failed"), QString::fromUtf8(e.what()));
    }
}

} // namespace engine
