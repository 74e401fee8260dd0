#pragma once
// The program's window at the size the tests' fixed places are for, driven as a user does.
// X hands the pointer and the keys to the program in the order they were sent, so a step
// after a click or typing needs no pause; what the program does with them shows in its log.
#include "x11_probe.h"
#include <QPoint>
#include <QString>

class ShownWindow {
public:
    explicit ShownWindow(X11Probe &x) : m_x(x) {}

    // Where the window is, once it is shown at 1360×860 (the running test fails if it never is).
    QPoint origin();
    // A left click at a place in the window.
    void click(QPoint at);
    void type(const QString &text);

private:
    X11Probe &m_x;
};
