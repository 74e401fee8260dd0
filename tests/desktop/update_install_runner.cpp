// A program that checks for an update against the service named by QUILLMOR_SERVICE_URL
// and installs it, with the tray and window channels in memory. It prints each channel call
// on stdout; once the installer runs, the install ends this program.
#include "core/app_version.h"
#include "core/async.h"
#include "core/engine_context.h"
#include "core/state/container.h"
#include "desktop/updater.h"
#include "memory_shell_channels.h"
#include "settled_value.h"
#include <engine/engine.h>
#include <QApplication>
#include <cstdio>

namespace {
QCoro::Task<> run(std::optional<qm::DesktopRelease> release)
{
    if (!release) {
        std::printf("no update offered\n");
        std::fflush(stdout);
        QCoreApplication::exit(3);
        co_return;
    }
    std::printf("installing %s\n", qPrintable(release->version));
    std::fflush(stdout);
    try {
        const std::function<void(double)> onProgress = [](double) {};
        co_await qm::updater::installUpdate(*release, onProgress);
    } catch (const qm::UpdateError &e) {
        std::printf("failed %s\n", qPrintable(e.code));
        std::fflush(stdout);
        QCoreApplication::exit(4);
    }
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    engine::Engine eng(engine::EngineProject{});
    qm::EngineContext::set(&eng);
    qmtest::MemoryShellChannels shell;
    shell.onCall = [](const QString &entry) {
        std::printf("%s\n", qPrintable(entry));
        std::fflush(stdout);
    };
    shell.install(eng.messenger());
    qm::main::setAppVersion(QStringLiteral("1.3.2"));
    qm::state::Container container;
    qm::async::detach(run(qmtest::settled(container, qm::updater::updateProvider).value()), QStringLiteral("test"));
    return QApplication::exec();
}
