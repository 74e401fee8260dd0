#pragma once
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace qm::api {

namespace detail {
class Flight;
}

// One job at a time with a yes/no result: a caller that comes while the job runs waits
// for that run's result instead of starting another. The token refresh runs through it.
class SingleFlight {
public:
    using Job = std::function<QCoro::Task<bool>()>;

    SingleFlight();
    ~SingleFlight();
    SingleFlight(const SingleFlight &) = delete;
    SingleFlight &operator=(const SingleFlight &) = delete;

    // Starts `job` when none runs, then completes with the running one's result.
    QCoro::Task<bool> join(Job job);
    bool isRunning() const;

private:
    // Shared with the running job, which clears it when done, even after this is gone.
    std::shared_ptr<std::shared_ptr<detail::Flight>> m_current;
};

} // namespace qm::api
