#pragma once
// A small client of the accessibility bus (AT-SPI 2 over D-Bus), as a screen reader
// talks to a program: find the application, walk its objects, read roles, names, states
// and texts, and run an object's action.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QRect>
#include <QMetaType>
#include <QString>
#include <QStringList>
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
    QStringList actions;
    int depth = 0;
};

QDBusArgument &operator<<(QDBusArgument &a, const Ref &r);
const QDBusArgument &operator>>(const QDBusArgument &a, Ref &r);

class Client {
public:
    Client();
    bool connected() const { return m_bus.isConnected(); }
    // The application whose name contains `name` (case-insensitive), when it is registered.
    std::optional<Ref> application(const QString &name);
    // Depth-first, skipping what is not showing (and its subtree).
    QList<Node> walk(const Ref &root, int maxNodes = 20000);
    bool press(const Node &node);
    // Where the object is on the screen (the Component interface, screen coordinates).
    QRect extents(const Ref &ref);

private:
    QVariant property(const Ref &ref, const QString &iface, const QString &name);
    QList<Ref> children(const Ref &ref);
    QDBusConnection m_bus;
};

} // namespace atspi

Q_DECLARE_METATYPE(atspi::Ref)
