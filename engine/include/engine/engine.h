#pragma once
#include "engine/engine_project.h"
#include <QLibrary>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Messenger;
class PluginRegistrar;
class View;

// Runs the application module inside a view. The module exports
//   extern "C" int quillmor_app_entry(engine::Engine*)
// and reaches the host only through the messenger's channels.
class Engine : public QObject {
    Q_OBJECT
public:
    explicit Engine(EngineProject project, QObject *parent = nullptr);
    ~Engine() override;

    const EngineProject &project() const { return m_project; }
    QStringList entryArguments() const { return m_project.entryArguments(); }
    View *view() const { return m_view; }
    Messenger *messenger() const { return m_messenger; }

    PluginRegistrar *registrarForPlugin(const QString &name);
    // The registration names, in the order plugins registered.
    QStringList pluginNames() const;

    // Loads the module and runs its entry. False (with errorString) when the module or
    // its entry cannot be found, or the entry reports a failure.
    bool run();
    QString errorString() const { return m_error; }

    // Called once, after the view's first frame. A hidden window never paints, so the
    // engine renders the view offscreen once to get there.
    void setNextFrameCallback(std::function<void()> callback);
    bool firstFrameDone() const { return m_firstFrameDone; }

    void reloadSystemFonts();
    void resyncOutputStreams();

signals:
    void firstFrameReady();

private:
    void onFirstFrame();

    EngineProject m_project;
    View *m_view = nullptr;                      // owned: deleted in the destructor, before the messenger
    Messenger *m_messenger = nullptr;            // child
    std::vector<PluginRegistrar *> m_registrars; // children
    QLibrary m_module;
    std::function<void()> m_nextFrame;
    bool m_firstFrameDone = false;
    QString m_error;
};

using EntryFunction = int (*)(Engine *);
inline constexpr const char *kEntrySymbol = "quillmor_app_entry";

} // namespace engine
