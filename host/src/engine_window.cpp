#include "engine_window.h"
#include "register_plugins.h"
#include <engine/engine.h>
#include <engine/view.h>
#include <engine/view_controller.h>
#include <QEvent>
#include <QWindow>

EngineWindow::EngineWindow(engine::EngineProject project) : m_project(std::move(project)) {}

EngineWindow::~EngineWindow() { teardown(); }

bool EngineWindow::afterCreate()
{
    if (!HostWindow::afterCreate())
        return false;
    const QRect client = contentsRect();
    m_controller = std::make_unique<engine::ViewController>(client.width(), client.height(), m_project);
    if (!m_controller->engine() || !m_controller->view()) {
        m_error = m_controller->errorString();
        return false;
    }
    RegisterAllPlugins(m_controller->engine());
    attachContent(m_controller->view());
    m_controller->engine()->setNextFrameCallback([this] {
        qDebug("[host] first frame");
        showNormalWindow();
        // The first frame may have been rendered offscreen, before the window existed; the
        // one that counts for a user is painted into the mapped window.
        m_controller->view()->installEventFilter(this);
    });
    m_controller->forceRedraw();
    return true;
}

bool EngineWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && m_controller && watched == m_controller->view()) {
        const QWindow *handle = windowHandle();
        if (handle && handle->isExposed()) {
            watched->removeEventFilter(this);
            qDebug("[host] first frame on screen");
            Q_EMIT firstFrameOnScreen();
        }
    }
    return HostWindow::eventFilter(watched, event);
}

void EngineWindow::beforeDestroy()
{
    // Clear the field before deleting, so nothing reaches a half-destroyed controller.
    auto controller = std::move(m_controller);
    controller.reset();
}
