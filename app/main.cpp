// The application module's entry: the engine calls quillmor_app_entry once it runs.
#include "core/async.h"
#include "core/engine_context.h"
#include <engine/engine.h>

namespace qm::main {
QCoro::Task<> main();
}

extern "C" __attribute__((visibility("default"))) int quillmor_app_entry(engine::Engine *engine)
{
    qm::EngineContext::set(engine);
    qm::async::detach(qm::main::main(), QStringLiteral("app"));
    return 0;
}

namespace qm::main {
QCoro::Task<> main() { co_return; }
}
