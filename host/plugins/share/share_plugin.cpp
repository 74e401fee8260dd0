/*
 * Answers the method "share" by putting its "text" argument on the clipboard and returning a map
 * whose status is "copied"; another method name goes to unknownMethod.
 */
#include "share_plugin.h"
#include <engine/plugin_base.h>
#include <QClipboard>
#include <QGuiApplication>

namespace {
class SharePlugin final : public engine::PluginBase {
public:
    explicit SharePlugin(engine::PluginRegistrar *r) : PluginBase(r, QStringLiteral("quillmor/share")) {}

protected:
    QCoro::Task<QVariant> handle(QString method, QVariantMap args) override
    {
        if (method != QLatin1String("share"))
            unknownMethod(method);
        const QString text = args.value(QStringLiteral("text")).toString();
        // A missing "text" converts to an empty string, so it fails here too and the clipboard
        // keeps what it held.
        if (text.isEmpty())
            throw engine::ChannelError(QStringLiteral("invalid_arguments"), QStringLiteral("nothing to share"));
        QGuiApplication::clipboard()->setText(text);
        co_return QVariantMap{{QStringLiteral("status"), QStringLiteral("copied")}};
    }
};
} // namespace

void RegisterSharePlugin(engine::PluginRegistrar *registrar) { new SharePlugin(registrar); }
