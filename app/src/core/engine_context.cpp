/*
 * Hands out the parts of one process-wide engine, giving null or an empty path while none is set.
 */
#include "core/engine_context.h"
#include <engine/engine.h>
#include <engine/view.h>
#include <QPointer>

namespace qm {

namespace {
QPointer<engine::Engine> &current()
{
    // A QPointer does not own the engine and turns null when it is deleted.
    static QPointer<engine::Engine> e;
    return e;
}
} // namespace

void EngineContext::set(engine::Engine *e) { current() = e; }
engine::Engine *EngineContext::engine() { return current(); }
engine::Messenger *EngineContext::messenger() { return current() ? current()->messenger() : nullptr; }
engine::View *EngineContext::rootView() { return current() ? current()->view() : nullptr; }
QString EngineContext::assetsPath() { return current() ? current()->project().assetsPath() : QString(); }

} // namespace qm
