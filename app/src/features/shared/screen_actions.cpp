#include "features/shared/screen_actions.h"
#include "core/links.h"

namespace qm::screens {

namespace {
QCoro::Task<> openIgnoringResult(QWidget *context, QString path)
{
    // The context is only read before the first suspension.
    co_await OpenRoute::openRoute(context, std::move(path));
}
} // namespace

void open(QWidget *context, const QString &path) { async::detach(openIgnoringResult(context, path), QStringLiteral("screens")); }

} // namespace qm::screens
