/*
 * Finds the window through the view at each call, giving null once the view is forgotten or
 * deleted.
 */
#include "engine/plugin_registrar.h"
#include "engine/view.h"

namespace engine {

PluginRegistrar::PluginRegistrar(QString name, Messenger *messenger, View *view, QObject *parent)
    : QObject(parent), m_name(std::move(name)), m_messenger(messenger), m_view(view)
{
}

QWidget *PluginRegistrar::window() const { return m_view ? m_view->window() : nullptr; }

} // namespace engine
