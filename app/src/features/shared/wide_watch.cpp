/*
 * Filters the events of a page and of its window, and calls back only when the window's width
 * crosses the breakpoint. Showing or reparenting the page moves the filter to its current window
 * before the widths are compared.
 */
#include "features/shared/wide_watch.h"
#include "ui/metrics.h"
#include <QEvent>
#include <QWidget>

namespace qm::screens {

bool WideWatch::isWide(const QWidget *widget) { return widget->window()->width() >= ui::metrics::wideBreakpoint; }

WideWatch::WideWatch(QWidget *page, std::function<void(bool)> onChange)
    : QObject(page), m_page(page), m_onChange(std::move(onChange)), m_wide(isWide(page))
{
    page->installEventFilter(this);
    attach();
}

void WideWatch::attach()
{
    QWidget *window = m_page->window();
    if (window == m_window)
        return;
    // A page that is its own window keeps the filter from the constructor, which must survive a
    // move into another window.
    if (m_window && m_window != m_page)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window != m_page)
        window->installEventFilter(this);
}

void WideWatch::check()
{
    const bool wide = isWide(m_page);
    if (wide == m_wide)
        return;
    // Stored before the callback, which may read isWide() to rebuild.
    m_wide = wide;
    if (m_onChange)
        m_onChange(wide);
}

bool WideWatch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
        if (watched == m_page) {
            attach();
            check();
        }
        break;
    case QEvent::Resize:
        if (watched == m_window)
            check();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qm::screens
