/*
 * Sizes the engine's view before starting the module; after a failed start there is no engine,
 * view gives null and forceRedraw does nothing.
 */
#include "engine/view_controller.h"
#include "engine/engine.h"
#include "engine/view.h"

namespace engine {

ViewController::ViewController(int width, int height, EngineProject project) : m_engine(std::make_unique<Engine>(std::move(project)))
{
    m_engine->view()->resize(width, height);
    if (!m_engine->run()) {
        // Taken before the reset, which destroys the engine holding the text.
        m_error = m_engine->errorString();
        m_engine.reset();
    }
}

ViewController::~ViewController() = default;

View *ViewController::view() const { return m_engine ? m_engine->view() : nullptr; }

void ViewController::forceRedraw()
{
    if (auto *v = view())
        v->update();
}

} // namespace engine
