/*
 * Chooses a report, makes one line of text from it and hands text to the platform over a method
 * channel. The first two functions only read JSON; the third waits for the platform's reply and
 * looks at its status.
 */
#include "features/shared/site_share.h"
#include "core/api/models.h"
#include "core/engine_context.h"
#include "core/i18n.h"
#include "core/logging.h"
#include "ui/feedback/toast.h"
#include <engine/channel_error.h>
#include <engine/method_channel.h>
#include <QDebug>

namespace qm::site_share {

std::optional<QJsonObject> reportToShare(const QList<QJsonObject> &reports, const QString &siteId)
{
    // Two passes let the site's own report win over an earlier one without a site id: with [no id,
    // A] and site A, the second is returned.
    for (const QJsonObject &r : reports) {
        if (Report(r).siteId() == siteId)
            return r;
    }
    for (const QJsonObject &r : reports) {
        // Reports of other sites are passed over, so the result can be none even for a filled
        // list.
        if (!Report(r).siteId())
            return r;
    }
    return std::nullopt;
}

QString shareText(const QJsonObject &report)
{
    return models::js(report, QStringLiteral("title")) + QStringLiteral(" · ") + models::js(report, QStringLiteral("url"));
}

QCoro::Task<> shareThroughPlatform(QString text)
{
    QVariantMap args;
    args.insert(QStringLiteral("text"), text);
    try {
        engine::MethodChannel channel(QStringLiteral("quillmor/share"), EngineContext::messenger(), engine::Side::App);
        const QVariant result = co_await channel.invoke(QStringLiteral("share"), args);
        // Without a share dialog the platform copies the text; say so, or the button
        // seems to do nothing.
        if (result.toMap().value(QStringLiteral("status")).toString() == QLatin1String("copied"))
            Toast::success(i18n::tr(QStringLiteral("common.clipboardCopied")));
    } catch (const engine::ChannelError &e) {
        logging::warning(lcSites()) << "[sites] share failed:" << e.code << e.message;
    }
}

} // namespace qm::site_share
