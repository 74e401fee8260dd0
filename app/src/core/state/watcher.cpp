/*
 * Binds a widget's subscriptions to a container that it holds only weakly, and drops them together
 * on clear().
 */
#include "core/state/watcher.h"
#include "core/state/app_container.h"
#include <QWidget>

namespace qm::state {

Watcher::Watcher(QWidget *owner) : Watcher(owner, providers::appContainer.get()) {}

Watcher::Watcher(QWidget *owner, Container &container) : QObject(owner), m_core(container.core()) {}

Watcher::~Watcher() = default;

void Watcher::clear() { m_subscriptions.clear(); }

} // namespace qm::state
