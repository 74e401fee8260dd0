#pragma once
#include "core/api/renewal.h"
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace qm::api {

namespace detail {
class Flight;
}

// One token refresh at a time: a caller that comes while one runs waits for that run's
// result instead of starting another.
class SingleFlight {
public:
    using Job = std::function<QCoro::Task<Renewal>()>;

    SingleFlight();
    ~SingleFlight();
    SingleFlight(const SingleFlight &) = delete;
    SingleFlight &operator=(const SingleFlight &) = delete;

    // Starts `job` when none runs, then completes with the running one's result.
    QCoro::Task<Renewal> join(Job job);
    bool isRunning() const;

private:
    // Shared with the running job, which clears it when done, even after this is gone.
    std::shared_ptr<std::shared_ptr<detail::Flight>> m_current;
};

} // namespace qm::api
