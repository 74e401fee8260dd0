/*
 * Turns places inside the program's window into screen positions for xdotool: each click looks the
 * origin up again, so it follows a window that has moved, while typed text goes to whatever holds
 * the keyboard focus.
 */
#include "shown_window.h"
#include "task_wait.h"
#include <QStringList>
#include <QTest>

QPoint ShownWindow::origin()
{
    std::optional<xcb_window_t> w;
    QM_WAIT_OR_FAIL(
        [&] { return (w = m_x.findWindow(QStringLiteral("Quillmor"))) && m_x.isMapped(*w) && m_x.geometry(*w).size() == QSize(1360, 860); },
        15000);
    return w ? m_x.geometry(*w).topLeft() : QPoint();
}

void ShownWindow::click(QPoint at)
{
    const QPoint p = origin() + at;
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
             QStringLiteral("1")});
}

void ShownWindow::type(const QString &text) { xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text}); }
