#pragma once
// A small client of the accessibility bus (AT-SPI 2 over D-Bus), as a screen reader
// talks to a program: find the application, walk its objects, read roles, names, states
// and texts, and run an object's action.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace atspi {

struct Ref {
    QString service;
    QDBusObjectPath path;
    bool operator==(const Ref &o) const { return service == o.service && path == o.path; }
};

// One object as read from the bus.
struct Node {
    Ref ref;
    QString role; // AT-SPI role name ("push button", "label", …)
    QString name;
    QString description;
    QString text; // the Text interface's whole text, when the object has one
    bool showing = false;
    bool focused = false;
    bool selected = false;
    bool checked = false;
    bool enabled = false;
    QStringList actions;
    int depth = 0;
};

QDBusArgument &operator<<(QDBusArgument &a, const Ref &r);
const QDBusArgument &operator>>(const QDBusArgument &a, Ref &r);

// A state change the program told the bus ("focused", "showing"), in arrival order.
struct Event {
    Ref ref;
    QString state;
    bool on = false;
};

class Client;

// Receives the bus's object events for a Client.
class EventSink : public QObject {
    Q_OBJECT
public:
    QList<Event> events;
public Q_SLOTS:
    void stateChanged(const QDBusMessage &message);
};

class Client {
public:
    Client();
    ~Client();
    bool connected() const { return m_bus.isConnected(); }
    // The application whose name contains `name` (case-insensitive), when it is registered.
    std::optional<Ref> application(const QString &name);
    // Depth-first, skipping what is not showing (and its subtree).
    QList<Node> walk(const Ref &root, int maxNodes = 20000);
    // The first shown object below `root` that `is`, once there is one; none after `timeoutMs`.
    std::optional<Node> waitFor(const Ref &root, const std::function<bool(const Node &)> &is, int timeoutMs);
    bool press(const Node &node);
    // One object as `walk` reads it (without its children); with `skipHidden`, only the
    // state of one that is not showing.
    Node read(const Ref &ref, bool skipHidden = false);
    // Asks the registry for these events ("object:state-changed:focused"), as a screen
    // reader does, so the program sends them; they gather in events().
    bool listen(const QStringList &eventNames);
    QList<Event> &events() { return m_sink.events; }
    // Where the object is on the screen (the Component interface, screen coordinates).
    QRect extents(const Ref &ref);

private:
    QVariant property(const Ref &ref, const QString &iface, const QString &name);
    QList<Ref> children(const Ref &ref);
    QDBusConnection m_bus;
    EventSink m_sink;
};

} // namespace atspi

Q_DECLARE_METATYPE(atspi::Ref)
