#pragma once
// What a whole-program test needs to see of X11 windows, read straight from the server.
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <xcb/xcb.h>

// Input as a user gives it (xdotool); whether the command ran and succeeded.
bool xdotool(const QStringList &args);
// One key (xdotool's name for it) and a left click at a screen position.
void pressKey(const QString &name);
void clickScreen(QPoint at);

class X11Probe {
public:
    X11Probe();
    ~X11Probe();
    bool connected() const { return m_conn != nullptr; }

    std::optional<xcb_window_t> findWindow(const QString &title);
    // The largest top-level window of that process (by the _NET_WM_PID it sets).
    std::optional<xcb_window_t> windowOf(qint64 pid);
    // The mapped top-level window a click at that screen position lands on: the highest in
    // the stacking order that holds it.
    std::optional<xcb_window_t> topWindowAt(QPoint at);
    bool isMapped(xcb_window_t window);
    // Whether the keyboard goes to the window (the server's input focus on it or inside it).
    bool hasInputFocus(xcb_window_t window);
    QRect geometry(xcb_window_t window);
    std::optional<QSize> minimumSize(xcb_window_t window);
    // The sizes of the images in the window's icon (_NET_WM_ICON), in their order there.
    QList<QSize> iconSizes(xcb_window_t window);
    // Resizes the window from outside, as a window manager would; with none running, the
    // size hints (the program's minimum size) bind nobody but a window manager.
    void resize(xcb_window_t window, QSize size);
    // One pixel of the screen as 0xRRGGBB (24-bit TrueColor, as Xvfb gives it).
    quint32 pixel(QPoint at);
    // Asks the window to close, as a window manager's close button does.
    void requestClose(xcb_window_t window);
    // The centre of the tray icon of that name: a mapped window below a top-level (the tray
    // host's panel), on the screen.
    std::optional<QPoint> trayIcon(const QString &name);
    // Where the program of that title shows a popped-up menu, while it does (its largest
    // override-redirect window).
    std::optional<QRect> popupMenu(const QString &title);
    // The text on the clipboard, as its owner hands it to a program that pastes; none when
    // nobody answers within 3 s.
    std::optional<QString> clipboardText();

private:
    xcb_atom_t atom(const char *name);
    QString title(xcb_window_t window);
    xcb_connection_t *m_conn = nullptr;
    xcb_window_t m_root = 0;
};
