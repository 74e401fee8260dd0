#pragma once
#include "engine/engine_project.h"
#include <memory>

namespace engine {

class Engine;
class View;

// Created by the host's window at the client size; owns the engine and its view.
class ViewController {
public:
    ViewController(int width, int height, EngineProject project);
    ~ViewController();
    ViewController(const ViewController &) = delete;
    ViewController &operator=(const ViewController &) = delete;

    // Null when the engine could not start the module.
    Engine *engine() const { return m_engine.get(); }
    View *view() const;
    QString errorString() const { return m_error; }
    void forceRedraw();

private:
    std::unique_ptr<Engine> m_engine;
    QString m_error;
};

} // namespace engine
