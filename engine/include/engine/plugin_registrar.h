#pragma once
#include "engine/view.h"
#include <QObject>
#include <QPointer>
#include <QString>

namespace engine {

class Messenger;

// What a plugin gets at registration: the messenger and the view. Objects a plugin
// parents to the registrar live exactly as long as the engine.
class PluginRegistrar : public QObject {
    Q_OBJECT
public:
    PluginRegistrar(QString name, Messenger *messenger, View *view, QObject *parent);

    const QString &pluginName() const { return m_name; }
    Messenger *messenger() const { return m_messenger; }
    View *view() const { return m_view; }
    // The top-level window that shows the view (the view itself while it has none).
    QWidget *window() const;
    // The engine calls this before it deletes the view: a QPointer is cleared only once the
    // view is no longer a View, and filters see its children's events before that.
    void forgetView() { m_view = nullptr; }

private:
    QString m_name;
    Messenger *m_messenger;
    QPointer<View> m_view; // the engine deletes its view before its plugins
};

} // namespace engine
