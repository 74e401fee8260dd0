/*
 * Reads and drives another program's accessible objects through blocking D-Bus calls. The session
 * bus is asked once for the accessibility bus's address, and the rest runs over a named connection
 * to that second bus. A Ref (service plus path) is the handle passed around: application() finds
 * one, walk() expands it through read() and children(), and waitFor() repeats the walk until a
 * node fits. State changes travel the other way, as signals that gather in m_sink once listen()
 * has subscribed.
 */
#include "atspi_client.h"
#include "task_wait.h"
#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>

namespace atspi {

// A Ref travels as a structure of service, then path. The reading operator below must keep the
// same order.
QDBusArgument &operator<<(QDBusArgument &a, const Ref &r)
{
    a.beginStructure();
    a << r.service << r.path;
    a.endStructure();
    return a;
}

const QDBusArgument &operator>>(const QDBusArgument &a, Ref &r)
{
    a.beginStructure();
    a >> r.service >> r.path;
    a.endStructure();
    return a;
}

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
constexpr int kTimeoutMs = 5000;
// These are bit positions, not masks, and all lie below 32, so read() finds them in the first word
// of the state set.
constexpr uint kStateShowing = 25;  // ATSPI_STATE_SHOWING
constexpr uint kStateFocused = 12;  // ATSPI_STATE_FOCUSED
constexpr uint kStateChecked = 4;   // ATSPI_STATE_CHECKED
constexpr uint kStateSelected = 23; // ATSPI_STATE_SELECTED
constexpr uint kStateEnabled = 8;   // ATSPI_STATE_ENABLED

QString busAddress()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusReply<QString> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kTimeoutMs);
    return reply.isValid() ? reply.value() : QString();
}

// Blocks the calling thread for up to 5 s. A failure comes back as a message of another type than
// ReplyMessage, so callers look at the type before trusting the arguments.
QDBusMessage call(const QDBusConnection &bus, const Ref &ref, const QString &iface, const QString &method, const QVariantList &args = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(ref.service, ref.path.path(), iface, method);
    m.setArguments(args);
    return bus.call(m, QDBus::Block, kTimeoutMs);
}

} // namespace

// The connection name is process-wide: a second Client alive at the same time would share this
// connection and lose it when the first is destroyed.
Client::Client() : m_bus(QDBusConnection::connectToBus(busAddress(), QStringLiteral("qm-atspi-client")))
{
    qDBusRegisterMetaType<Ref>();
    qDBusRegisterMetaType<QList<Ref>>();
}

// A named connection stays open until it is closed by name, and one left open is still
// served by D-Bus's own thread while the exit frees memory.
Client::~Client() { QDBusConnection::disconnectFromBus(m_bus.name()); }

QVariant Client::property(const Ref &ref, const QString &iface, const QString &name)
{
    const QDBusMessage r = call(m_bus, ref, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {iface, name});
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
        return {};
    // Get wraps its answer in a D-Bus variant, so the value has to be unwrapped once more.
    return r.arguments().first().value<QDBusVariant>().variant();
}

QList<Ref> Client::children(const Ref &ref)
{
    QList<Ref> out;
    const QDBusMessage r = call(m_bus, ref, kAccessible, QStringLiteral("GetChildren"));
    // An array of structures arrives still marshalled, and the operator above unpacks each
    // element. A failed call leaves the list empty, just like an object without children.
    if (r.type() == QDBusMessage::ReplyMessage && !r.arguments().isEmpty())
        r.arguments().first().value<QDBusArgument>() >> out;
    return out;
}

std::optional<Ref> Client::application(const QString &name)
{
    const Ref registry{QStringLiteral("org.a11y.atspi.Registry"), QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
    // Applications are the children of the registry's root object. The first match in the
    // registry's order wins.
    for (const Ref &app : children(registry))
        if (property(app, kAccessible, QStringLiteral("Name")).toString().contains(name, Qt::CaseInsensitive))
            return app;
    return std::nullopt;
}

Node Client::read(const Ref &ref, bool skipHidden)
{
    Node n;
    n.ref = ref;
    // The state comes first because it decides whether the remaining calls are worth making; if it
    // can't be read, the object counts as not showing.
    const QDBusMessage state = call(m_bus, ref, kAccessible, QStringLiteral("GetState"));
    if (state.type() == QDBusMessage::ReplyMessage && !state.arguments().isEmpty()) {
        QList<uint> bits;
        state.arguments().first().value<QDBusArgument>() >> bits;
        // For example, a first word of 0x02000100 has bits 25 and 8 set: showing and enabled, the
        // other three false.
        n.showing = bits.size() > 0 && (bits[0] & (1u << kStateShowing));
        n.focused = bits.size() > 0 && (bits[0] & (1u << kStateFocused));
        n.selected = bits.size() > 0 && (bits[0] & (1u << kStateSelected));
        n.checked = bits.size() > 0 && (bits[0] & (1u << kStateChecked));
        n.enabled = bits.size() > 0 && (bits[0] & (1u << kStateEnabled));
    }
    if (!n.showing && skipHidden)
        return n;
    const QDBusMessage role = call(m_bus, ref, kAccessible, QStringLiteral("GetRoleName"));
    n.role = role.arguments().value(0).toString();
    n.name = property(ref, kAccessible, QStringLiteral("Name")).toString();
    n.description = property(ref, kAccessible, QStringLiteral("Description")).toString();
    const QDBusMessage ifaces = call(m_bus, ref, kAccessible, QStringLiteral("GetInterfaces"));
    const QStringList has = ifaces.arguments().value(0).toStringList();
    if (has.contains(QStringLiteral("org.a11y.atspi.Text"))) {
        // An end offset of -1 means up to the end of the text.
        const QDBusMessage t = call(m_bus, ref, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"), {0, -1});
        n.text = t.arguments().value(0).toString();
    }
    if (has.contains(QStringLiteral("org.a11y.atspi.Action"))) {
        const int count = property(ref, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("NActions")).toInt();
        // Names are kept in index order, because press() uses a name's position in the list as the
        // index for DoAction.
        for (int i = 0; i < count; ++i)
            n.actions << call(m_bus, ref, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("GetName"), {i})
                             .arguments()
                             .value(0)
                             .toString();
    }
    return n;
}

QList<Node> Client::walk(const Ref &root, int maxNodes)
{
    QList<Node> out;
    std::function<void(const Ref &, int)> visit = [&](const Ref &ref, int depth) {
        // Tested before any call for this object, so once the list is full the remaining siblings
        // cost nothing on the bus.
        if (out.size() >= maxNodes)
            return;
        // The root is read in full and listed even when it is not showing; below it, a hidden
        // object ends its branch.
        Node n = read(ref, depth > 0);
        n.depth = depth;
        if (depth > 0 && !n.showing)
            return;
        out << n;
        for (const Ref &c : children(ref))
            visit(c, depth + 1);
    };
    visit(root, 0);
    return out;
}

std::optional<Node> Client::waitFor(const Ref &root, const std::function<bool(const Node &)> &is, int timeoutMs)
{
    std::optional<Node> found;
    static_cast<void>(qmtest::spinUntil(
        [&] {
            // Each try walks the tree afresh, so `is` sees current states. The root is tested too.
            // The match is copied into `found` because the walk's list is gone after the loop.
            for (const Node &n : walk(root))
                if (is(n))
                    return (found = n).has_value();
            return false;
        },
        timeoutMs));
    return found;
}

bool Client::press(const Node &node)
{
    // indexOf gives -1 without a "Press" action, which max turns into 0, the first action:
    // {"SetFocus", "Press"} gives 1, {"Toggle"} gives 0.
    const int index = std::max<qsizetype>(0, node.actions.indexOf(QStringLiteral("Press")));
    const QDBusMessage r = call(m_bus, node.ref, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {index});
    return r.type() == QDBusMessage::ReplyMessage && r.arguments().value(0).toBool();
}

QRect Client::extents(const Ref &ref)
{
    // The argument is unsigned because the method's signature asks for a uint32; 0 selects screen
    // coordinates.
    const QDBusMessage r = call(m_bus, ref, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"), {0u});
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
        return {};
    int x = 0, y = 0, w = 0, h = 0;
    const QDBusArgument box = r.arguments().first().value<QDBusArgument>();
    box.beginStructure();
    box >> x >> y >> w >> h;
    box.endStructure();
    return {x, y, w, h};
}

bool Client::listen(const QStringList &eventNames)
{
    const Ref registry{QStringLiteral("org.a11y.atspi.Registry"), QDBusObjectPath(QStringLiteral("/org/a11y/atspi/registry"))};
    // Stops at the first refusal, before the signal is connected; names registered until then stay
    // registered.
    for (const QString &name : eventNames) {
        const QDBusMessage r = call(m_bus, registry, QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"), {name});
        if (r.type() != QDBusMessage::ReplyMessage)
            return false;
    }
    // Empty service and path match every sender and object, so the sink takes any StateChanged
    // signal that arrives, whatever names were given.
    return m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"), &m_sink,
                         SLOT(stateChanged(QDBusMessage)));
}

void EventSink::stateChanged(const QDBusMessage &message)
{
    // The first argument names the state and the second is its new value: ("focused", 1) is stored
    // as on, ("focused", 0) as off.
    const QVariantList args = message.arguments();
    events << Event{{message.service(), QDBusObjectPath(message.path())}, args.value(0).toString(), args.value(1).toInt() != 0};
}

} // namespace atspi
