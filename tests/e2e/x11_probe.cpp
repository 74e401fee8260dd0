/*
 * Asks the X server about windows, pixels, the tray and the clipboard over one xcb connection, and
 * sends input by running xdotool. Window ids come from searches among the root's children and are
 * then passed to the other queries. A query waits for its reply, and a missing one, as for a
 * window that is gone, becomes an empty or false result, so tests can poll while windows come and
 * go. Requests without a reply are flushed by hand. The methods use the connection unchecked, so
 * connected() has to be asked first.
 */
#include "x11_probe.h"
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <poll.h>

// Waits for the command to end. False covers a non-zero exit as well as a program that could not
// start or crashed, since execute() returns negative values for those.
bool xdotool(const QStringList &args) { return QProcess::execute(QStringLiteral("xdotool"), args) == 0; }

void pressKey(const QString &name) { xdotool({QStringLiteral("key"), name}); }

void clickScreen(QPoint at)
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QStringLiteral("1")});
}

X11Probe::X11Probe()
{
    m_conn = xcb_connect(nullptr, nullptr);
    // xcb_connect() returns an object even when it fails, so a null test would not do, and the
    // failed connection still has to be released.
    if (xcb_connection_has_error(m_conn)) {
        xcb_disconnect(m_conn);
        m_conn = nullptr;
        return;
    }
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
}

X11Probe::~X11Probe()
{
    if (m_conn)
        xcb_disconnect(m_conn);
}

xcb_atom_t X11Probe::atom(const char *name)
{
    // The 0 lets the server create an atom it does not know yet, so XCB_ATOM_NONE comes back only
    // when the request fails.
    auto *reply = xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

QString X11Probe::title(xcb_window_t window)
{
    // The UTF-8 name goes first and the older WM_NAME is read only if that is missing or empty.
    // The length 1024 counts 4-byte units, so up to 4096 bytes are read.
    for (xcb_atom_t property : {atom("_NET_WM_NAME"), xcb_atom_t(XCB_ATOM_WM_NAME)}) {
        auto *reply =
            xcb_get_property_reply(m_conn, xcb_get_property(m_conn, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        QString text;
        if (reply && xcb_get_property_value_length(reply) > 0)
            text = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        std::free(reply);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

std::optional<xcb_window_t> X11Probe::findWindow(const QString &wanted)
{
    auto *tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, m_root), nullptr);
    if (!tree)
        return std::nullopt;
    // Qt also names its 1x1 group-leader window after the application: take the largest.
    std::optional<xcb_window_t> found;
    // Below any real area, so a window whose geometry cannot be read (area 0) still counts as
    // found. A 1360×860 window (1169600) beats a 1×1 one; of equals, the first stays.
    int foundArea = -1;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        if (title(children[i]) != wanted)
            continue;
        const QRect g = geometry(children[i]);
        if (g.width() * g.height() > foundArea) {
            foundArea = g.width() * g.height();
            found = children[i];
        }
    }
    std::free(tree);
    return found;
}

// Finds a window by process where findWindow() goes by title, with the same rule that the largest
// match wins.
std::optional<xcb_window_t> X11Probe::windowOf(qint64 pid)
{
    auto *tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, m_root), nullptr);
    if (!tree)
        return std::nullopt;
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    std::optional<xcb_window_t> found;
    int foundArea = -1;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        auto *reply = xcb_get_property_reply(m_conn, xcb_get_property(m_conn, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        // A property that is absent or of another type has a value length of 0, so the length test
        // keeps the read inside the reply.
        const bool his = reply && xcb_get_property_value_length(reply) == 4
            && *static_cast<const uint32_t *>(xcb_get_property_value(reply)) == uint32_t(pid);
        std::free(reply);
        const QRect g = his ? geometry(children[i]) : QRect();
        if (his && g.width() * g.height() > foundArea) {
            foundArea = g.width() * g.height();
            found = children[i];
        }
    }
    std::free(tree);
    return found;
}

// Geometry is relative to the parent, which for the root's children means the screen, so it can be
// compared with `at` directly. Later matches overwrite earlier ones, leaving the topmost.
std::optional<xcb_window_t> X11Probe::topWindowAt(QPoint at)
{
    auto *tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, m_root), nullptr);
    if (!tree)
        return std::nullopt;
    // The children come bottom first.
    std::optional<xcb_window_t> top;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
        if (isMapped(children[i]) && geometry(children[i]).contains(at))
            top = children[i];
    std::free(tree);
    return top;
}

// Viewable means that the window and its ancestors are all mapped. A destroyed window gives false
// too, so false alone does not prove that it was merely hidden.
bool X11Probe::isMapped(xcb_window_t window)
{
    auto *attrs = xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, window), nullptr);
    const bool mapped = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attrs);
    return mapped;
}

bool X11Probe::hasInputFocus(xcb_window_t window)
{
    auto *focus = xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr);
    xcb_window_t w = focus ? focus->focus : xcb_window_t(XCB_NONE);
    std::free(focus);
    // Up from the focus window to the root: a child window of the program's counts too.
    while (w != XCB_NONE && w != XCB_INPUT_FOCUS_POINTER_ROOT && w != m_root) {
        if (w == window)
            return true;
        auto *tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, w), nullptr);
        w = tree ? tree->parent : xcb_window_t(XCB_NONE);
        std::free(tree);
    }
    return false;
}

// The position is relative to the parent: a screen position for the root's children only, which is
// why trayIcon() translates instead. On failure the rectangle is null, with width and height 0.
QRect X11Probe::geometry(xcb_window_t window)
{
    auto *g = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, window), nullptr);
    const QRect r = g ? QRect(g->x, g->y, g->width, g->height) : QRect();
    std::free(g);
    return r;
}

void X11Probe::resize(xcb_window_t window, QSize size)
{
    // The values have to come in the order of the mask's bits, width before height. A window
    // manager may alter or refuse the request, so the new size is to be read back with geometry().
    const uint32_t values[] = {uint32_t(size.width()), uint32_t(size.height())};
    xcb_configure_window(m_conn, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(m_conn);
}

std::optional<QSize> X11Probe::minimumSize(xcb_window_t window)
{
    // WM_SIZE_HINTS: flags, 4 obsolete fields, min_width, min_height, ...; PMinSize = 1 << 4.
    auto *reply = xcb_get_property_reply(
        m_conn, xcb_get_property(m_conn, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18), nullptr);
    std::optional<QSize> size;
    // Seven 4-byte fields are needed to reach v[6]. With flags 0x10, v[5] = 980 and v[6] = 640 the
    // result is 980×640; without that flag the two fields mean nothing and the result stays empty.
    if (reply && xcb_get_property_value_length(reply) >= 7 * 4) {
        const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        if (v[0] & (1u << 4))
            size = QSize(int(v[5]), int(v[6]));
    }
    std::free(reply);
    return size;
}

QList<QSize> X11Probe::iconSizes(xcb_window_t window)
{
    // CARDINAL[]: width, height, then width * height pixels, for each image.
    auto *reply =
        xcb_get_property_reply(m_conn, xcb_get_property(m_conn, 0, window, atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 0, 1u << 24), nullptr);
    QList<QSize> sizes;
    if (reply) {
        const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        const qint64 n = xcb_get_property_value_length(reply) / 4;
        for (qint64 i = 0; i + 2 <= n;) {
            const QSize s(int(v[i]), int(v[i + 1]));
            // Steps over the header and the pixels: a 16×16 image takes 2 + 256 = 258 values, so
            // the next header is at 258. The product is 64-bit, so large sizes do not overflow it.
            i += 2 + qint64(s.width()) * s.height();
            // An image with no area or with fewer pixels than it announces ends the list and is
            // left out; the sizes before it are kept.
            if (s.isEmpty() || i > n)
                break;
            sizes << s;
        }
    }
    std::free(reply);
    return sizes;
}

// Sends what a window manager sends for its close button, straight to the window. The program
// decides what to do with it, so the window may hide, stay or go; callers wait for the outcome.
void X11Probe::requestClose(xcb_window_t window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(m_conn, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    xcb_flush(m_conn);
}

std::optional<QPoint> X11Probe::trayIcon(const QString &name)
{
    std::optional<QPoint> found;
    // Depth-first below the root's children: a top-level window of that name is the main window.
    std::function<void(xcb_window_t, int)> walk = [&](xcb_window_t w, int depth) {
        auto *tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, w), nullptr);
        if (!tree)
            return;
        const xcb_window_t *kids = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            // Depth 0 is the root's own children, so a name counts from depth 1 on, inside the
            // tray's window. Hidden windows are passed over, as a click could not reach them.
            if (depth >= 1 && title(kids[i]) == name && isMapped(kids[i])) {
                // The icon's origin in root coordinates; geometry() then supplies only the size.
                // An origin of (1336, 0) and a size of 24×24 give the centre (1348, 12).
                auto *t = xcb_translate_coordinates_reply(m_conn, xcb_translate_coordinates(m_conn, kids[i], m_root, 0, 0), nullptr);
                const QRect g = geometry(kids[i]);
                if (t)
                    found = QPoint(t->dst_x + g.width() / 2, t->dst_y + g.height() / 2);
                std::free(t);
            }
            if (!found)
                walk(kids[i], depth + 1);
        }
        std::free(tree);
    };
    walk(m_root, 0);
    return found;
}

std::optional<QRect> X11Probe::popupMenu(const QString &title)
{
    auto *tree = xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, m_root), nullptr);
    if (!tree)
        return std::nullopt;
    // Qt marks its menus only as override-redirect here; a tooltip is one too, but smaller.
    std::optional<QRect> found;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        auto *a = xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, children[i]), nullptr);
        bool popup = a && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        // The title is asked for only when the window is a visible popup, which saves round trips.
        // `this->` is needed because the parameter hides the method.
        popup = popup && this->title(children[i]) == title;
        const QRect g = popup ? geometry(children[i]) : QRect();
        if (popup && (!found || g.height() > found->height()))
            found = g;
    }
    std::free(tree);
    return found;
}

quint32 X11Probe::pixel(QPoint at)
{
    // The failure value: a colour read below has a zero top byte, so it can never equal this one,
    // not even white (0x00FFFFFF).
    quint32 color = 0xFFFFFFFFu;
    // Reads the root window, so the pixel is what the screen shows there, whichever window is on
    // top. A place off the screen gets no reply.
    auto cookie = xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(at.x()), int16_t(at.y()), 1, 1, ~0u);
    if (xcb_get_image_reply_t *reply = xcb_get_image_reply(m_conn, cookie, nullptr)) {
        const uint8_t *d = xcb_get_image_data(reply);
        if (xcb_get_image_data_length(reply) >= 3)
            color = quint32(d[2]) << 16 | quint32(d[1]) << 8 | d[0]; // blue, green, red
        std::free(reply);
    }
    return color;
}

// Pastes as an X client does: the clipboard's owner is asked to write the text into a property of
// our window and then sends a notice. No value means no owner, a refusal or no answer in 3 s; an
// empty text is a value.
std::optional<QString> X11Probe::clipboardText()
{
    // The answer needs a window of our own to arrive at. This one is never mapped, so it does not
    // show or take input.
    const xcb_window_t asker = xcb_generate_id(m_conn);
    xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, asker, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                      nullptr);
    const xcb_atom_t into = atom("QM_PROBE_CLIPBOARD");
    xcb_convert_selection(m_conn, asker, atom("CLIPBOARD"), atom("UTF8_STRING"), into, XCB_CURRENT_TIME);
    xcb_flush(m_conn);
    std::optional<QString> text;
    QElapsedTimer clock;
    clock.start();
    bool answered = false;
    while (!answered && clock.elapsed() < 3000) {
        xcb_generic_event_t *event = xcb_poll_for_event(m_conn);
        // The wait is at least 1 ms, because a negative timeout would make poll() wait without end
        // once the time is up.
        if (!event) {
            // Until the server sends something (or the time is up), not a fixed nap.
            pollfd readable{xcb_get_file_descriptor(m_conn), POLLIN, 0};
            ::poll(&readable, 1, int(std::max<qint64>(1, 3000 - clock.elapsed())));
            continue;
        }
        // The top bit marks an event sent by another client, as this notice is: 159 & ~0x80 = 31.
        // Other events are dropped, and the loop goes on.
        if ((event->response_type & ~0x80) == XCB_SELECTION_NOTIFY) {
            answered = true;
            if (reinterpret_cast<xcb_selection_notify_event_t *>(event)->property != XCB_NONE) {
                // The 1 deletes the property once it has been read to its end; up to 65536 units
                // of 4 bytes (256 KiB) are taken.
                auto *reply = xcb_get_property_reply(
                    m_conn, xcb_get_property(m_conn, 1, asker, into, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16), nullptr);
                if (reply)
                    text =
                        QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
                std::free(reply);
            }
        }
        std::free(event);
    }
    xcb_destroy_window(m_conn, asker);
    xcb_flush(m_conn);
    return text;
}
