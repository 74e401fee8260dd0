#include "core/async.h"
#include "core/logging.h"
#include <QDebug>
#include <exception>

namespace qm::async {

namespace {
QCoro::Task<> guarded(QCoro::Task<> task, QString area)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        logging::warning(logging::category(area)) << QStringLiteral("[%1]").arg(area) << e.what();
    } catch (...) {
        logging::warning(logging::category(area)) << QStringLiteral("[%1]").arg(area) << "unknown failure";
    }
}
} // namespace

void detach(QCoro::Task<> task, QString area)
{
    // The wrapper's frame owns the task; it runs to its first suspension now.
    guarded(std::move(task), std::move(area));
}

} // namespace qm::async
