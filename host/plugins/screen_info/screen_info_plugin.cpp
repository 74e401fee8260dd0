/*
 * Answers a request for the connected screens with one map for each, built afresh from Qt's
 * current list on every call, so nothing is cached when screens change.
 */
#include "screen_info_plugin.h"
#include <engine/plugin_base.h>
#include <QGuiApplication>
#include <QScreen>

namespace {
class ScreenInfoPlugin final : public engine::PluginBase {
public:
    explicit ScreenInfoPlugin(engine::PluginRegistrar *r) : PluginBase(r, QStringLiteral("quillmor/screen_info")) {}

protected:
    QCoro::Task<QVariant> handle(QString method, QVariantMap) override
    {
        if (method != QLatin1String("screens"))
            unknownMethod(method);
        QVariantList out;
        // Null when there is no screen; the loop then adds nothing and the answer is an empty
        // list.
        const QScreen *primary = QGuiApplication::primaryScreen();
        for (const QScreen *s : QGuiApplication::screens()) {
            const QRect g = s->geometry();
            // Width and height are in device-independent pixels: 3840 physical pixels at a ratio
            // of 2 are given as 1920.
            out << QVariantMap{{QStringLiteral("name"), s->name()},
                               {QStringLiteral("x"), g.x()},
                               {QStringLiteral("y"), g.y()},
                               {QStringLiteral("width"), g.width()},
                               {QStringLiteral("height"), g.height()},
                               {QStringLiteral("devicePixelRatio"), s->devicePixelRatio()},
                               {QStringLiteral("primary"), s == primary}};
        }
        co_return out;
    }
};
} // namespace

void RegisterScreenInfoPlugin(engine::PluginRegistrar *registrar) { new ScreenInfoPlugin(registrar); }
