#include "core/events.h"

namespace qm {

AppEvents &AppEvents::_ctrl()
{
    // Created at first use and never closed.
    static auto *bus = new AppEvents;
    return *bus;
}

void AppEvents::emit(AppEvent event) { Q_EMIT _ctrl().raised(event); }

QMetaObject::Connection AppEvents::stream(QObject *context, std::function<void(AppEvent)> listener)
{
    // Queued: each listener connected now gets the event on a later turn, in order.
    return QObject::connect(&_ctrl(), &AppEvents::raised, context, std::move(listener), Qt::QueuedConnection);
}

} // namespace qm
