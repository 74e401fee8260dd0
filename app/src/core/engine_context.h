#pragma once
#include <QString>

namespace engine {
class Engine;
class Messenger;
class View;
} // namespace engine

namespace qm {

// The engine that runs this module: set once by the module's entry (or by a test).
class EngineContext {
public:
    static void set(engine::Engine *engine);
    static engine::Engine *engine();
    static engine::Messenger *messenger();
    static engine::View *rootView();
    // data/assets beside the running program.
    static QString assetsPath();
};

} // namespace qm
