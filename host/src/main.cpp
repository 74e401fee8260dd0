// The program quillmor: prepares the process, opens the window that runs the engine on
// the folder "data", and runs the event loop until the window closes.
#include "engine_window.h"
#include "platform.h"
#include <deep_links_plugin.h>
#include <engine/engine.h>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <future>
#include <iostream>

namespace {
void resyncEngineStreams()
{
    std::ios::sync_with_stdio(true);
    std::cout.flush();
    std::cerr.flush();
}
// The same images that are installed as the desktop's theme icons. Read as the PNGs they
// are: left to guess, the reader loads every image-format plugin of the system to ask each
// whether it reads PNG.
QList<QImage> applicationIconImages()
{
    QList<QImage> images;
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        QImageReader reader(QStringLiteral(":/resources/icons/quillmor-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        images << reader.read();
    }
    return images;
}

void setApplicationIcon(const QList<QImage> &images)
{
    QIcon icon;
    for (const QImage &image : images)
        icon.addPixmap(QPixmap::fromImage(image));
    QApplication::setWindowIcon(icon);
}
} // namespace

int main(int argc, char **argv)
{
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
    // Eight sizes up to 512 px are decoded to set the icon: after the first frame, so the
    // window maps without waiting for them, and on a thread of their own, so the start-up
    // that follows the first frame does not wait either. Joined before the application goes.
    std::future<void> iconImages;
    QObject::connect(&window, &EngineWindow::firstFrameOnScreen, &app, [&iconImages, &app] {
        iconImages = std::async(std::launch::async, [&app] {
            QMetaObject::invokeMethod(&app, [images = applicationIconImages()] { setApplicationIcon(images); },
                                      Qt::QueuedConnection);
        });
    });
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
