/*
 * Asks the platform to confirm the user over an engine method channel, and reads the preference
 * for it. The prompt consults neither that preference nor the availability report, so checking
 * them is left to its caller.
 */
#include "core/auth/biometric.h"
#include "core/engine_context.h"
#include "core/i18n.h"
#include "core/logging.h"
#include "core/prefs.h"
#include <engine/channel_error.h>
#include <engine/method_channel.h>
#include <QDebug>

namespace qm::biometric {

bool isBiometricEnabled() { return Prefs::get(QStringLiteral("qm.biometric")) == QStringLiteral("1"); }

QCoro::Task<BiometricInfo> getBiometricInfo() { co_return BiometricInfo{false, BiometricKind::biometric}; }

QCoro::Task<bool> authenticateBiometric()
{
    try {
        const engine::MethodChannel channel(QStringLiteral("quillmor/biometric"), EngineContext::messenger(), engine::Side::App);
        // Built outside the co_await expression (g++ 12 rejects the braced temporary there).
        const QVariantMap arguments{{QStringLiteral("reason"), i18n::tr(QStringLiteral("auth.biometricPrompt"))}};
        const QVariant result = co_await channel.invoke(QStringLiteral("authenticate"), arguments);
        // An invalid or null result converts to false, so an empty reply does not count as a
        // confirmation.
        co_return result.toBool();
    } catch (const engine::ChannelError &e) {
        logging::debug(lcAuth()) << "[auth] biometric prompt:" << e.code;
    } catch (...) {
    }
    // Reached only after a caught failure, which callers cannot tell from a declined prompt.
    co_return false;
}

} // namespace qm::biometric
