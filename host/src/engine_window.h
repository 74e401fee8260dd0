#pragma once
#include "host_window.h"
#include <engine/engine_project.h>
#include <memory>

namespace engine {
class ViewController;
}

// The host window that runs the engine on the module: the view controller is created
// at the client size, plugins are registered, and the window shows at the first frame.
class EngineWindow : public HostWindow {
    Q_OBJECT
public:
    explicit EngineWindow(engine::EngineProject project);
    ~EngineWindow() override;

    engine::ViewController *controller() const { return m_controller.get(); }
    QString errorString() const { return m_error; }

Q_SIGNALS:
    // The first frame was painted into the mapped window.
    void firstFrameOnScreen();

protected:
    bool afterCreate() override;
    void beforeDestroy() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    engine::EngineProject m_project;
    std::unique_ptr<engine::ViewController> m_controller;
    QString m_error;
};
