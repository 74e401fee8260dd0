/*
 * Turns calls arriving on the window channel into Qt signals of one shared object. install()
 * registers the handler, which picks the signal by the event's name. Nothing is stored or
 * repeated, so listeners should be connected before events arrive.
 */
#include "desktop/window_events.h"
#include "core/engine_context.h"
#include "core/logging.h"
#include <engine/method_channel.h>
#include <QDebug>
#include <QVariantMap>

namespace qm::desktop {

namespace {
QCoro::Task<QVariant> onWindowCall(QString method, QVariant arguments)
{
    // Other methods and unknown event names are ignored and answered with an empty value.
    if (method != QLatin1String("onEvent"))
        co_return QVariant();
    const QString event = arguments.toMap().value(QStringLiteral("event")).toString();
    if (event == QLatin1String("close")) {
        logging::debug(lcDesktop()) << "[desktop] close requested";
        Q_EMIT WindowEvents::hub().closeRequested();
    } else if (event == QLatin1String("focus")) {
        Q_EMIT WindowEvents::hub().focused();
    } else if (event == QLatin1String("blur")) {
        Q_EMIT WindowEvents::hub().blurred();
    }
    co_return QVariant();
}
} // namespace

WindowEvents &WindowEvents::hub()
{
    // Created on first use and never deleted, so the hub stays valid during shutdown as well.
    static auto *h = new WindowEvents;
    return *h;
}

void WindowEvents::install()
{
    engine::MethodChannel(QStringLiteral("quillmor/window"), EngineContext::messenger()).setMethodCallHandler(&onWindowCall);
}

} // namespace qm::desktop
