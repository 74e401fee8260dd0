/*
 * Builds asset paths from one process-wide root: the folder last set, or the engine's own while
 * that is empty.
 */
#include "ui/assets.h"
#include "core/engine_context.h"

namespace qm::ui::assets {

namespace {
QString &root()
{
    static QString r;
    return r;
}
} // namespace

QString path(const QString &relative)
{
    const QString base = root().isEmpty() ? EngineContext::assetsPath() : root();
    return base + QLatin1Char('/') + relative;
}

void setRoot(const QString &dir) { root() = dir; }

} // namespace qm::ui::assets
