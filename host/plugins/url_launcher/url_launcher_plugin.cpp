#include "url_launcher_plugin.h"
#include <engine/plugin_base.h>
#include <QDesktopServices>
#include <QUrl>

namespace {
// Opens addresses in the user's external application; "inApp" has no browser view here
// and falls back to the external one.
class UrlLauncherPlugin final : public engine::PluginBase {
public:
    explicit UrlLauncherPlugin(engine::PluginRegistrar *r) : PluginBase(r, QStringLiteral("quillmor/url_launcher")) {}

protected:
    QCoro::Task<QVariant> handle(QString method, QVariantMap args) override
    {
        const QUrl url(args.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
        if (method == QLatin1String("canLaunch"))
            co_return url.isValid() && !url.scheme().isEmpty();
        if (method == QLatin1String("launch")) {
            if (!url.isValid() || url.scheme().isEmpty())
                throw engine::ChannelError(QStringLiteral("invalid_url"), url.toString());
            co_return QDesktopServices::openUrl(url);
        }
        unknownMethod(method);
    }
};
} // namespace

void RegisterUrlLauncherPlugin(engine::PluginRegistrar *registrar) { new UrlLauncherPlugin(registrar); }
