/*
 * Shows one key as busy while its request runs, then clears the mark whether the request succeeded
 * or failed.
 */
#include "features/shared/busy_key.h"
#include "ui/feedback/run_action.h"
#include <QPointer>

namespace qm::screens {

BusyKey::BusyKey(QObject *screen, Show show) : QObject(screen), m_show(std::move(show)) {}

QCoro::Task<bool> BusyKey::run(QString key, Request request, std::optional<QString> success, std::function<void()> changed)
{
    QPointer self(this);
    m_show(key);
    const bool ok = co_await feedback::runAction(request, success);
    if (ok && changed)
        changed();
    // The screen owns this object and may have gone during the await or in changed.
    if (self)
        m_show(std::nullopt);
    co_return ok;
}

} // namespace qm::screens
