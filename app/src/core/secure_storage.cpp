/*
 * Turns each storage operation into one method call on a named channel. The public functions pack
 * their arguments into a map, await the shared helper and unpack the reply where one is needed.
 * Errors thrown by the channel pass through to the caller.
 */
#include "core/secure_storage.h"
#include "core/engine_context.h"
#include <engine/channel_error.h>
#include <engine/method_channel.h>

namespace qm::secure_storage {

// Arguments are built outside co_await expressions: g++ 12 rejects braced temporaries
// holding QStringLiteral there.
namespace {
QCoro::Task<QVariant> call(QString method, QVariantMap arguments)
{
    // A local of the coroutine, so the channel object lives until the reply has arrived.
    const engine::MethodChannel channel(QString::fromLatin1(kChannel), EngineContext::messenger(), engine::Side::App);
    co_return co_await channel.invoke(std::move(method), QVariant(std::move(arguments)));
}
} // namespace

QCoro::Task<std::optional<QString>> read(QString key)
{
    const QVariantMap arguments{{QStringLiteral("key"), key}};
    const QVariant result = co_await call(QStringLiteral("read"), arguments);
    // Tested before the type, because an empty reply means no entry and would otherwise be thrown
    // as a failure.
    if (!result.isValid() || result.isNull())
        co_return std::nullopt;
    if (result.typeId() != QMetaType::QString)
        throw engine::ChannelError(QStringLiteral("failed"), QStringLiteral("read gave no text"));
    co_return result.toString();
}

QCoro::Task<> write(QString key, QString value)
{
    const QVariantMap arguments{{QStringLiteral("key"), key}, {QStringLiteral("value"), value}};
    co_await call(QStringLiteral("write"), arguments);
}

QCoro::Task<> remove(QString key)
{
    const QVariantMap arguments{{QStringLiteral("key"), key}};
    co_await call(QStringLiteral("delete"), arguments);
}

QCoro::Task<bool> containsKey(QString key)
{
    const QVariantMap arguments{{QStringLiteral("key"), key}};
    const QVariant result = co_await call(QStringLiteral("containsKey"), arguments);
    // An empty reply converts to false; unlike read(), no type check is made.
    co_return result.toBool();
}

} // namespace qm::secure_storage
