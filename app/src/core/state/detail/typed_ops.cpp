/*
 * Resumes a coroutine waiting on a cell, and throws once the container is gone.
 */
#include "core/state/detail/typed_ops.h"
#include <QCoreApplication>
#include <QMetaObject>

namespace qm::state::detail {

void Wakeup::wake()
{
    // A second wake must not queue a second resume().
    if (woken)
        return;
    woken = true;
    if (!handle)
        return; // not suspended yet; await_ready sees it
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [h = handle] { h.resume(); }, Qt::QueuedConnection);
}

void throwContainerGone() { throw std::logic_error("the state container was destroyed"); }

} // namespace qm::state::detail
