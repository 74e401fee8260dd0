#pragma once
#include "core/state/app_container.h"
#include "core/state/async_value.h"
#include "core/state/container.h"
#include "core/state/watcher.h"
#include "ui/feedback/error_box.h"
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <type_traits>

namespace qm::ui {

// The three-state body without its data type: shows one view at a time.
class AsyncBodyBase : public QWidget {
    Q_OBJECT
public:
    enum class Showing { nothing, data, error, loading };

    explicit AsyncBodyBase(QWidget *parent = nullptr);
    Showing showing() const { return m_showing; }
    QWidget *current() const { return m_current; }

protected:
    void show(Showing what, QWidget *view);

private:
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_current;
    Showing m_showing = Showing::nothing;
};

// The body of a data screen, decided on every change: the data while there is any (also
// while it reloads, and after a failed reload), else the error with a retry button, else
// the loading view. The data view is built again only when the data changed.
template <class T>
class AsyncBody : public AsyncBodyBase {
public:
    using DataBuilder = std::function<QWidget *(const T &)>;
    using LoadingBuilder = std::function<QWidget *()>;
    using ErrorBuilder = std::function<QWidget *(std::exception_ptr)>;

    AsyncBody(DataBuilder data, LoadingBuilder loading, std::function<void()> onRetry = {}, QWidget *parent = nullptr)
        : AsyncBodyBase(parent), m_data(std::move(data)), m_loading(std::move(loading)), m_onRetry(std::move(onRetry))
    {
    }

    void setValue(const state::AsyncValue<T> &value)
    {
        if (value.hasValue()) {
            const T &data = value.value();
            if (showing() == Showing::data && sameData(data))
                return;
            m_last = data;
            show(Showing::data, m_data ? m_data(data) : new QWidget);
        } else if (value.hasError()) {
            if (showing() == Showing::error && value.error() == m_lastError)
                return;
            m_lastError = value.error();
            show(Showing::error, m_errorView ? m_errorView(value.error()) : new ErrorBox(value.error(), m_onRetry));
        } else if (showing() != Showing::loading) {
            show(Showing::loading, m_loading ? m_loading() : new QWidget);
        }
    }

    void setOnRetry(std::function<void()> onRetry) { m_onRetry = std::move(onRetry); }
    // A failure shows this view in place of the error box.
    void setErrorView(ErrorBuilder errorView) { m_errorView = std::move(errorView); }

    // Follows a cell of the container (the application's by default); without an
    // `onRetry` of its own the retry button invalidates the cell.
    void watch(const state::Provider<T> &provider, state::Container *container = nullptr)
    {
        auto *watcher = container ? new state::Watcher(this, *container) : new state::Watcher(this);
        if (!m_onRetry) {
            if (container) {
                m_onRetry = [container, provider] { container->invalidate(provider); };
            } else {
                m_onRetry = [provider] { qm::providers::appContainer->invalidate(provider); };
            }
        }
        watcher->watch(provider, [this](const state::AsyncValue<T> &v) { setValue(v); });
    }

private:
    bool sameData(const T &data) const
    {
        if constexpr (std::equality_comparable<T>)
            return m_last && *m_last == data;
        else
            return false;
    }

    DataBuilder m_data;
    LoadingBuilder m_loading;
    ErrorBuilder m_errorView;
    std::function<void()> m_onRetry;
    std::optional<T> m_last;
    std::exception_ptr m_lastError;
};

} // namespace qm::ui
