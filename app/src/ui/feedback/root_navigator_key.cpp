/*
 * Keeps one process-wide record of the root view, and picks from it the widget an overlay should
 * be parented to.
 */
#include "ui/feedback/root_navigator_key.h"
#include "core/engine_context.h"
#include <engine/view.h>

namespace qm::feedback {

QWidget *RootNavigatorKey::currentState() const
{
    // The guarded pointer turns null when the installed root is deleted, so the engine's view
    // takes over even without clear().
    if (m_root)
        return m_root;
    return EngineContext::rootView();
}

void RootNavigatorKey::install(QWidget *root) { m_root = root; }

void RootNavigatorKey::clear() { m_root = nullptr; }

RootNavigatorKey &rootNavigatorKey()
{
    static RootNavigatorKey key;
    return key;
}

QWidget *overlayHostFor(QWidget *context)
{
    QWidget *root = rootNavigatorKey().currentState();
    if (root && (!context || context == root || root->isAncestorOf(context)))
        return root;
    return context ? context->window() : nullptr;
}

} // namespace qm::feedback
