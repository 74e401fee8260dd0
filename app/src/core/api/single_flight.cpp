#include "core/api/single_flight.h"
#include "core/async.h"
#include "core/i18n.h"
#include <QCoro/QCoroSignal>
#include <QObject>

namespace qm::api {

namespace detail {

class Flight : public QObject {
    Q_OBJECT
public:
    bool done = false;
    Renewal result;
Q_SIGNALS:
    void finished();
};

} // namespace detail

namespace {

using detail::Flight;

QCoro::Task<> runFlight(std::shared_ptr<Flight> flight, std::weak_ptr<std::shared_ptr<Flight>> slot, SingleFlight::Job job)
{
    Renewal result;
    try {
        result = co_await job();
    } catch (const ApiError &e) {
        result = Renewal::unavailable(e);
    } catch (...) {
        // Nothing the service said: the session stays.
        result = Renewal::unavailable(ApiError(0, QStringLiteral("error"), i18n::tr(QStringLiteral("errors.generic"))));
    }
    // Cleared before anyone hears the result, so that the next caller starts a new run.
    if (auto current = slot.lock(); current && *current == flight)
        current->reset();
    flight->result = result;
    flight->done = true;
    Q_EMIT flight->finished();
}

} // namespace

SingleFlight::SingleFlight() : m_current(std::make_shared<std::shared_ptr<Flight>>()) {}

SingleFlight::~SingleFlight() = default;

bool SingleFlight::isRunning() const { return bool(*m_current); }

QCoro::Task<Renewal> SingleFlight::join(Job job)
{
    std::shared_ptr<Flight> flight = *m_current;
    if (!flight) {
        flight = std::make_shared<Flight>();
        *m_current = flight;
        async::detach(runFlight(flight, m_current, std::move(job)), QStringLiteral("api"));
    }
    if (!flight->done)
        co_await qCoro(flight.get(), &Flight::finished);
    // A copy for each caller: QCoro's Task moves from an lvalue handed to co_return.
    co_return Renewal(flight->result);
}

} // namespace qm::api

#include "single_flight.moc"
