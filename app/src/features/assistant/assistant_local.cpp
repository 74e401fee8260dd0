// The local engine: the Claude Code agent on this machine, through the bridge.
#include "core/api/calls_assistant.h"
#include "core/api/client.h"
#include "core/api/models.h"
#include "core/auth/session.h"
#include "core/i18n.h"
#include "desktop/cli_bridge.h"
#include "features/assistant/assistant_controller.h"
#include "features/assistant/local_prompt.h"
#include <QPointer>

namespace qm {

namespace {

// Gives a bridge failure the shape of an "error" event, so the consumer needs no second path.
// errorOf has no case for the code "bridgeKey" and puts this message into its generic text.
QJsonObject bridgeKeyError(const ApiError &e)
{
    QString message = e.message;
    if (e.code == QLatin1String("forbidden"))
        message = i18n::tr(QStringLiteral("assistant.errors.bridgeAdmin"));
    else if (e.code == QLatin1String("plan_required"))
        message = i18n::tr(QStringLiteral("assistant.errors.planBridge"));
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("error")},
                       {QStringLiteral("code"), QStringLiteral("bridgeKey")},
                       {QStringLiteral("message"), message}};
}

} // namespace

QCoro::AsyncGenerator<QJsonObject> AssistantController::_local(QList<AsMsg> history, std::optional<QJsonObject> command)
{
    // Every co_await below may outlive the controller or an organisation change. Build and
    // organisation are copied before the first one, so the later check compares against the start
    // of the turn.
    QPointer<AssistantController> self(this);
    const quint64 build = m_build;
    const QString org = _org;
    QString expansion;
    // Without a command the expansion stays empty and the prompt is framed from the history. A
    // failure here is outside the try below and reaches whoever iterates the generator.
    if (command) {
        const QJsonObject reply = co_await api::expandCommand(*command);
        expansion = models::js(reply, QStringLiteral("text"));
    }
    const QString prompt = local_prompt::frame(history, expansion);
    const QJsonObject device = co_await session::deviceInfo();
    QString deviceName = models::js(device, QStringLiteral("name"));
    if (deviceName.isEmpty())
        deviceName = QStringLiteral("desktop");
    // The organisation changed while the turn was prepared: its agent is not started.
    if (!self || self->m_build != build)
        co_return;
    // Without a configuration the agent may not write.
    const bool write = self->state().config && !self->state().config->readOnly;
    const QString language = CliBridge::languageName(I18n::current());

    // C++ allows no co_yield inside a catch block, so the error is kept here and sent after it.
    // Events already yielded stay valid; the error simply follows them as the last one.
    std::optional<QJsonObject> keyError;
    try {
        auto events = CliBridge::runClaude(deviceName, language, org, prompt, write);
        for (auto it = co_await events.begin(); it != events.end(); co_await ++it)
            co_yield *it;
    } catch (const ApiError &e) {
        keyError = bridgeKeyError(e);
    }
    if (keyError)
        co_yield *keyError;
}

} // namespace qm
