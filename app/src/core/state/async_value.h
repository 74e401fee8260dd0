#pragma once
#ifndef Q_MOC_RUN // moc cannot parse <concepts>
#include <concepts>
#endif
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace qm::state {

// The value of an asynchronous cell: loading, data or error. A reload keeps the previous
// data (loading with a value), and so does a failed reload (error with a value), so a view
// can go on showing what it had.
template <class T>
class AsyncValue {
public:
    using value_type = T;

    AsyncValue() = default; // loading, nothing yet

    static AsyncValue loading() { return {}; }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_value.emplace(std::move(value));
        v.m_loading = false;
        return v;
    }
    static AsyncValue failure(std::exception_ptr error)
    {
        AsyncValue v;
        v.m_error = std::move(error);
        v.m_loading = false;
        return v;
    }

    // Loading again, keeping the data (not the error).
    AsyncValue toLoading() const
    {
        AsyncValue v;
        v.m_value = m_value;
        return v;
    }
    // Failed, keeping the data.
    AsyncValue withError(std::exception_ptr error) const
    {
        AsyncValue v;
        v.m_value = m_value;
        v.m_error = std::move(error);
        v.m_loading = false;
        return v;
    }

    bool isLoading() const { return m_loading; }
    bool hasValue() const { return m_value.has_value(); }
    bool hasError() const { return m_error != nullptr; }
    // Loading while an earlier value is still shown.
    bool isRefreshing() const { return m_loading && m_value.has_value(); }

    // The data; without data, rethrows the error, or throws std::logic_error while loading.
    const T &value() const
    {
        if (m_value)
            return *m_value;
        if (m_error)
            std::rethrow_exception(m_error);
        throw std::logic_error("the cell has no value yet");
    }
    T valueOr(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    std::exception_ptr error() const { return m_error; }

    // Same state, same error object and equal data. Data of a type without == never counts
    // as the same, so its listeners hear every change.
    bool sameAs(const AsyncValue &other) const
    {
        if (m_loading != other.m_loading || m_error != other.m_error || m_value.has_value() != other.m_value.has_value())
            return false;
        if (!m_value)
            return true;
        if constexpr (std::equality_comparable<T>)
            return *m_value == *other.m_value;
        else
            return false;
    }

private:
    std::optional<T> m_value;
    std::exception_ptr m_error;
    bool m_loading = true;
};

// A listener of a cell of T. (Not deduced, so a lambda can be passed.)
template <class T>
using Listener = std::type_identity_t<std::function<void(const AsyncValue<T> &)>>;

} // namespace qm::state
