/*
 * Logs a line at a widget's first paint in an exposed window. A process-wide set holds the lines
 * already written, so views sharing a line log it once.
 */
#include "ui/first_frame.h"
#include <QByteArray>
#include <QDebug>
#include <QEvent>
#include <QSet>
#include <QWidget>
#include <QWindow>

namespace qm::ui {

namespace {

QSet<QByteArray> &logged()
{
    static QSet<QByteArray> lines;
    return lines;
}

class FirstFrame : public QObject {
public:
    FirstFrame(QWidget *view, const char *line) : QObject(view), m_line(line) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !logged().contains(m_line)) {
            const QWindow *window = static_cast<QWidget *>(watched)->window()->windowHandle();
            // A paint outside an exposed window, such as a render into a pixmap, does not count,
            // and the filter keeps waiting.
            if (window && window->isExposed()) {
                logged().insert(m_line);
                qDebug("%s", m_line.constData());
                // Deferred, since the object is still running its own event filter here.
                deleteLater();
            }
        }
        return false;
    }

private:
    QByteArray m_line;
};

} // namespace

void logFirstFrameOnScreen(QWidget *view, const char *line)
{
    if (!logged().contains(QByteArray(line)))
        view->installEventFilter(new FirstFrame(view, line));
}

} // namespace qm::ui
