/*
 * Owns the table of cells, keyed by the address of their definition, and creates each on first
 * demand. obtain() only creates a cell, while readElement() also has it built. Deferred work goes
 * through post() and finds its cell again on delivery. Cells leave the table when unused or at
 * shutdown, after which no new ones can be made.
 */
#include "core/state/detail/container_core.h"
#include <QMetaObject>
#include <stdexcept>
#include <vector>

namespace qm::state::detail {

ContainerCore::ContainerCore(RetryPolicy retry, std::chrono::milliseconds keepAlive)
    : m_context(std::make_unique<QObject>()), m_retry(std::move(retry)), m_keepAlive(keepAlive)
{
}

ContainerCore::~ContainerCore() { shutdown(); }

ElementBase &ContainerCore::obtain(const std::shared_ptr<const ProviderDefBase> &def)
{
    if (auto it = m_elements.find(def.get()); it != m_elements.end())
        return *it->second;
    if (m_shuttingDown)
        throw std::logic_error("the state container is shutting down");
    auto element = def->createElement(*this, def);
    ElementBase &ref = *element;
    m_elements.emplace(def.get(), std::move(element));
    return ref;
}

ElementBase &ContainerCore::readElement(const std::shared_ptr<const ProviderDefBase> &def)
{
    ElementBase &element = obtain(def);
    element.ensureBuilt();
    return element;
}

ElementBase *ContainerCore::find(const ProviderDefBase *key) const
{
    auto it = m_elements.find(key);
    return it == m_elements.end() ? nullptr : it->second.get();
}

void ContainerCore::invalidate(const ProviderDefBase *key)
{
    if (ElementBase *element = find(key))
        element->invalidate();
}

void ContainerCore::removeListener(const ProviderDefBase *key, quint64 id)
{
    if (ElementBase *element = find(key))
        element->removeListener(id);
}

void ContainerCore::post(ElementBase &element, std::function<void(ElementBase &)> f)
{
    // The context dies with this core, and with it every call still queued.
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, key = &element.def(), uid = element.uid(), f = std::move(f)] {
            // The cell may have been disposed since, or made anew under the same key. The uid
            // tells the two apart, so a call meant for the old cell never reaches its successor.
            ElementBase *e = find(key);
            if (e && e->uid() == uid)
                f(*e);
        },
        Qt::QueuedConnection);
}

void ContainerCore::disposeIfUnused(ElementBase &element)
{
    // A listener, a keep-alive or a running build each holds the cell, as does a definition
    // without autoDispose.
    if (!element.def().options.autoDispose || element.hasListeners() || element.hasKeepAlive() || element.isBuilding())
        return;
    auto it = m_elements.find(&element.def());
    // Skips an element that has already left the table or been replaced there.
    if (it == m_elements.end() || it->second.get() != &element)
        return;
    // Out of the table first: its disposal callbacks may read the cell anew.
    std::unique_ptr<ElementBase> owned = std::move(it->second);
    m_elements.erase(it);
    // The cell is destroyed on return, so the caller must not use its reference afterwards.
    owned->dispose();
}

void ContainerCore::shutdown()
{
    // The destructor calls this again after an explicit shutdown; the second run does nothing.
    if (m_shuttingDown)
        return;
    m_shuttingDown = true;
    // Close every build while all cells still exist, since builds point at each other.
    std::vector<std::unique_ptr<ElementBase>> all;
    for (auto &entry : m_elements)
        all.push_back(std::move(entry.second));
    // With the table empty before disposal starts, a callback that invalidates a cell or removes a
    // listener finds nothing, and one that reads a cell gets the exception from obtain().
    m_elements.clear();
    for (auto &element : all)
        element->dispose();
    all.clear();
}

} // namespace qm::state::detail
