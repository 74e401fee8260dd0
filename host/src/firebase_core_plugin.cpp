/*
 * Answers "initializeCore" with an empty map and does no other work, keeping no state; any other
 * method name goes to unknownMethod, and the arguments are not read.
 */
#include "firebase_core_plugin.h"
#include <engine/plugin_base.h>

namespace {
class FirebaseCorePlugin final : public engine::PluginBase {
public:
    explicit FirebaseCorePlugin(engine::PluginRegistrar *r) : PluginBase(r, QStringLiteral("quillmor/firebase_core")) {}

protected:
    QCoro::Task<QVariant> handle(QString method, QVariantMap) override
    {
        if (method == QLatin1String("initializeCore"))
            co_return QVariantMap{};
        unknownMethod(method);
    }
};
} // namespace

void RegisterFirebaseCorePlugin(engine::PluginRegistrar *registrar) { new FirebaseCorePlugin(registrar); }
