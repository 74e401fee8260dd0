#include "engine/engine.h"
#include "engine/messenger.h"
#include "engine/plugin_registrar.h"
#include "engine/view.h"
#include <QApplication>
#include <QFontDatabase>
#include <QTimer>
#include <cstdio>
#include <iostream>

namespace engine {

Engine::Engine(EngineProject project, QObject *parent)
    : QObject(parent), m_project(std::move(project)), m_view(new View), m_messenger(new Messenger(this))
{
    connect(m_view, &View::firstFrame, this, &Engine::onFirstFrame);
}

Engine::~Engine()
{
    // The module's widgets go before the channels they may still call. The module itself
    // stays loaded: its coroutine frames may outlive this object until the process ends.
    for (PluginRegistrar *registrar : m_registrars)
        registrar->forgetView();
    delete m_view;
    m_view = nullptr;
    qDeleteAll(m_registrars);
    m_registrars.clear();
}

PluginRegistrar *Engine::registrarForPlugin(const QString &name)
{
    auto *registrar = new PluginRegistrar(name, m_messenger, m_view, this);
    m_registrars.push_back(registrar);
    return registrar;
}

QStringList Engine::pluginNames() const
{
    QStringList names;
    for (auto *r : m_registrars)
        names << r->pluginName();
    return names;
}

bool Engine::run()
{
    m_module.setFileName(m_project.modulePath());
    if (!m_module.load()) {
        m_error = m_module.errorString();
        return false;
    }
    auto entry = reinterpret_cast<EntryFunction>(m_module.resolve(kEntrySymbol));
    if (!entry) {
        m_error = QStringLiteral("the module has no entry %1").arg(QLatin1String(kEntrySymbol));
        return false;
    }
    // The entry runs on the next turn of the event loop, so that the host can register
    // its plugins before the module's first channel call.
    QTimer::singleShot(0, this, [this, entry] {
        if (entry(this) != 0)
            std::cerr << "[engine] the module's entry reported a failure" << std::endl;
        if (m_view && !m_view->hasPainted())
            m_view->renderOffscreen();
    });
    return true;
}

void Engine::setNextFrameCallback(std::function<void()> callback)
{
    m_nextFrame = std::move(callback);
    if (m_firstFrameDone && m_nextFrame)
        std::exchange(m_nextFrame, {})();
}

void Engine::onFirstFrame()
{
    if (m_firstFrameDone)
        return;
    m_firstFrameDone = true;
    emit firstFrameReady();
    if (m_nextFrame)
        std::exchange(m_nextFrame, {})();
}

void Engine::reloadSystemFonts()
{
    // Qt reads the system's fonts on demand; a new application font set is picked up by
    // re-polishing the widgets.
    if (m_view)
        QApplication::setFont(QApplication::font());
}

void Engine::resyncOutputStreams()
{
    std::ios::sync_with_stdio(true);
    std::fflush(stdout);
    std::fflush(stderr);
}

} // namespace engine
