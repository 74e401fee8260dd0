/*
 * Asks the platform side for a folder over a method channel and reduces a cancelled or failed pick
 * to an empty optional.
 */
#include "desktop/folder_picker.h"
#include "core/engine_context.h"
#include "core/logging.h"
#include <engine/channel_error.h>
#include <engine/method_channel.h>
#include <QDebug>
#include <QVariantMap>

namespace qm::folder_picker {

QCoro::Task<std::optional<QString>> pickFolder(QString title, QString confirmButtonText, std::optional<QString> start)
{
    QVariantMap args;
    args.insert(QStringLiteral("title"), title);
    args.insert(QStringLiteral("confirmButtonText"), confirmButtonText);
    // Without a start folder the key is still sent, with a null value.
    args.insert(QStringLiteral("initialDirectory"), start ? QVariant(*start) : QVariant());
    try {
        engine::MethodChannel channel(QStringLiteral("quillmor/folder_picker"), EngineContext::messenger(), engine::Side::App);
        const QVariant picked = co_await channel.invoke(QStringLiteral("pickFolder"), args);
        // Null and an empty string both count as no choice.
        if (picked.isNull() || picked.toString().isEmpty())
            co_return std::nullopt;
        co_return picked.toString();
    } catch (const engine::ChannelError &e) {
        // Only channel errors end here; any other exception reaches the awaiting caller.
        logging::warning(lcDesktop()) << "[desktop] folder picker failed:" << e.code << e.message;
    }
    co_return std::nullopt;
}

} // namespace qm::folder_picker
