#pragma once
#include "core/state/async_value.h"
#include "core/state/detail/element.h"

namespace qm::state::detail {

// A cell holding an AsyncValue<T>; listeners hear about every change of it.
template <class T>
class ValueElement : public ElementBase {
public:
    using ElementBase::ElementBase;

    const AsyncValue<T> &state() const { return m_state; }

    void setState(AsyncValue<T> next)
    {
        if (m_state.sameAs(next))
            return;
        m_state = std::move(next);
        // During a build the change is told once, when the build's synchronous part is over.
        if (!isBuilding())
            notifyChanged();
    }

    void succeed(T value)
    {
        resetRetries();
        setState(AsyncValue<T>::data(std::move(value)));
    }

protected:
    void captureState() override { m_captured = m_state; }
    bool changedSinceCapture() override
    {
        const bool changed = !m_captured.sameAs(m_state);
        m_captured = AsyncValue<T>();
        return changed;
    }
    void enterRetryWait() override { setState(m_state.toLoading()); }
    void enterFailed(std::exception_ptr failure) override { setState(m_state.withError(std::move(failure))); }

private:
    AsyncValue<T> m_state;
    AsyncValue<T> m_captured;
};

} // namespace qm::state::detail
