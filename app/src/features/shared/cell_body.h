#pragma once
#include "core/state/app_container.h"
#include "core/state/provider.h"
#include "core/state/watcher.h"
#include "ui/feedback/async_body.h"
#include "ui/focus_carry.h"
#include "ui/layout/slot.h"
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <optional>

namespace qm::screens {

// The data part of a screen: AsyncBody over one cell whose data view also depends on the
// screen's own state (a search text, a sort, a busy action). The screen keeps that state;
// when it changes the screen calls rebuild(), and the view is built again from the last
// data without a request. A refetch that brings equal data builds nothing.
//
// The new view is always built before the old one goes, so a long-lived child (a card
// with state of its own) can be moved from the old view into the new one.
template <class T>
class CellBody : public QWidget {
public:
    using Build = std::function<QWidget *(const T &)>;
    using Loading = std::function<QWidget *()>;

    // `invalidate`: the error box's retry button loads the cell again; `none`: no button
    // (the page's refresh action loads again).
    enum class Retry { invalidate, none };

    CellBody(state::Provider<T> cell, Build build, Loading loading, Retry retry = Retry::invalidate, QWidget *parent = nullptr)
        : QWidget(parent), m_build(std::move(build))
    {
        setUp(std::move(loading));
        if (retry == Retry::invalidate)
            m_body->setOnRetry([cell] { providers::appContainer->invalidate(cell); });
        follow(cell);
    }

    // A failure shows the screen's own view (a line, an empty state, an error box with a
    // retry of more than this cell) in place of the error box.
    using ErrorView = std::function<QWidget *(std::exception_ptr)>;
    CellBody(state::Provider<T> cell, Build build, Loading loading, ErrorView error, QWidget *parent = nullptr)
        : QWidget(parent), m_build(std::move(build))
    {
        setUp(std::move(loading));
        m_body->setErrorView(std::move(error));
        follow(cell);
    }

    // While `same(shown, next)` holds, new data keeps the data view as it is (data() still
    // follows): for a view whose controls must keep focus across refetches.
    using Same = std::function<bool(const T &shown, const T &next)>;
    void setKeepView(Same same) { m_same = std::move(same); }

    // Builds the data view again from the last data (nothing while there is none).
    void rebuild()
    {
        if (!m_data || !m_slot)
            return;
        const ui::FocusHold hold(this);
        m_slot->set(m_build(*m_data));
    }

    const std::optional<T> &data() const { return m_data; }
    ui::AsyncBody<T> *asyncBody() const { return m_body; }

private:
    void setUp(Loading loading)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_body = new ui::AsyncBody<T>([this](const T &data) { return wrap(data); }, std::move(loading));
        layout->addWidget(m_body);
    }

    void follow(const state::Provider<T> &cell)
    {
        auto *watcher = new state::Watcher(m_body);
        watcher->watch(cell, [this](const state::AsyncValue<T> &v) { show(v); });
    }

    void show(const state::AsyncValue<T> &value)
    {
        if (m_same && value.hasValue() && m_data && m_body->showing() == ui::AsyncBodyBase::Showing::data
            && m_same(*m_data, value.value())) {
            m_data = value.value();
            return;
        }
        // A data view built anew takes the kept parts out of the one shown (FocusHold).
        const ui::FocusHold hold(this);
        m_body->setValue(value);
    }

    QWidget *wrap(const T &data)
    {
        m_data = data;
        auto *slot = new ui::Slot(m_build(data));
        m_slot = slot;
        return slot;
    }

    Build m_build;
    Same m_same;
    ui::AsyncBody<T> *m_body;
    std::optional<T> m_data;
    QPointer<ui::Slot> m_slot;
};

} // namespace qm::screens
