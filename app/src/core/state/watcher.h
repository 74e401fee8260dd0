#pragma once
#include "core/state/container.h"
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace qm::state {

// A widget's subscriptions. It is a child of the widget, so they all end with it.
//
//   auto *w = new Watcher(this);
//   w->watch(providers::sitesProvider, [this](const AsyncValue<QJsonArray> &v) { m_body->show(v); });
class Watcher : public QObject {
public:
    // Watches the application's container.
    explicit Watcher(QWidget *owner);
    Watcher(QWidget *owner, Container &container);
    ~Watcher() override;

    // Calls `onChange` now and on every change of the cell.
    template <class T>
    void watch(const Provider<T> &p, Listener<T> onChange)
    {
        auto core = m_core.lock();
        if (!core)
            return;
        m_subscriptions.push_back(detail::listenTo<T>(*core, p, onChange, false));
        const AsyncValue<T> now = detail::typedElement<T>(*core->find(p.def().get())).state();
        onChange(now);
    }

    // Ends every subscription.
    void clear();

private:
    std::weak_ptr<detail::ContainerCore> m_core;
    std::vector<Subscription> m_subscriptions;
};

} // namespace qm::state
