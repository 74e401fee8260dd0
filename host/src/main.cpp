// The program quillmor: prepares the process, opens the window that runs the engine on
// the folder "data", and runs the event loop until the window closes.
#include "app_icon.h"
#include "engine_window.h"
#include "platform.h"
#include <engine/engine.h>
#include <QApplication>
#include <deep_links_plugin.h>
#include <iostream>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
void resyncEngineStreams()
{
    std::ios::sync_with_stdio(true);
    std::cout.flush();
    std::cerr.flush();
}
} // namespace

int main(int argc, char **argv)
{
#ifdef __GLIBC__
    // The helper threads (network, keychain, bus, the painting pool) allocate little: an
    // arena of its own for each costs more resident memory than the shared lock costs time.
    mallopt(M_ARENA_MAX, 2);
#endif
    host::platform::prepareConsole(&resyncEngineStreams);
    // Taken before Qt removes its own options from argv.
    QStringList arguments;
    for (const std::string &a : host::platform::collectCommandLineArguments(argc, argv))
        arguments << QString::fromStdString(a);

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tovrane"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLMOR_VERSION));
    app.setProperty("buildNumber", QStringLiteral(QUILLMOR_BUILD_NUMBER));
    QGuiApplication::setDesktopFileName(QStringLiteral("Tovrane.Quillmor"));
    // The window hides to the tray; only its own close ends the run.
    QApplication::setQuitOnLastWindowClosed(false);

    const bool comReady = host::platform::initComApartment();

    // Before any window: a start with a link hands it to the running program and ends.
    const deep_links::Start start = deep_links::begin(arguments);
    if (start.outcome == deep_links::Start::Outcome::handedOver)
        return 0;
    if (start.outcome == deep_links::Start::Outcome::refused) {
        std::cerr << "[host] " << start.reason.toStdString() << std::endl;
        return 2;
    }

    engine::EngineProject project(QStringLiteral("data"));
    project.setEntryArguments(arguments);

    EngineWindow window(project);
    // The icon after the first frame, so the window maps without waiting for it; its images
    // are read only while the window system takes them, and none is kept.
    QObject::connect(&window, &EngineWindow::firstFrameOnScreen, &app, [] { QApplication::setWindowIcon(host::applicationIcon()); });
    if (!window.openWindow(QStringLiteral("Quillmor"), QPoint(10, 10), QSize(1360, 860))) {
        std::cerr << "[host] cannot start: " << window.errorString().toStdString() << std::endl;
        return 1;
    }
    window.setQuitWhenClosed(true);

    const int code = QApplication::exec();
    if (comReady)
        host::platform::uninitComApartment();
    return code;
}
