#include "desktop/desktop_bridge.h"
#include "core/engine_context.h"
#include "desktop/window_events.h"
#include <engine/method_channel.h>
#include <QVariantMap>

namespace qm::desktop_bridge {

using desktop::WindowEvents;

QCoro::Task<> initDesktopWindow()
{
    WindowEvents::install();
    engine::MethodChannel window(QStringLiteral("quillmor/window"), EngineContext::messenger());
    co_await window.invoke(QStringLiteral("ensureInitialized"));
    // Built outside the co_await expression: g++ 12 rejects a braced temporary with
    // QStringLiteral there ("array used as initializer").
    const QVariantMap options{{QStringLiteral("leaveFullScreen"), true},
                              {QStringLiteral("width"), 1360},
                              {QStringLiteral("height"), 860},
                              {QStringLiteral("center"), true},
                              {QStringLiteral("minWidth"), 980},
                              {QStringLiteral("minHeight"), 640},
                              {QStringLiteral("title"), QStringLiteral("Quillmor")}};
    co_await window.invoke(QStringLiteral("waitUntilReadyToShow"), options);
    co_await window.invoke(QStringLiteral("show"));
    co_await window.invoke(QStringLiteral("focus"));
    const QVariantMap preventClose{{QStringLiteral("value"), true}};
    co_await window.invoke(QStringLiteral("setPreventClose"), preventClose);
}

} // namespace qm::desktop_bridge
