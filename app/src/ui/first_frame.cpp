#include "ui/first_frame.h"
#include <QByteArray>
#include <QDebug>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace qm::ui {

namespace {

QSet<QByteArray> &logged()
{
    static QSet<QByteArray> lines;
    return lines;
}

struct FirstPageWaiter {
    QPointer<QObject> context;
    std::function<void()> then;
};

QList<FirstPageWaiter> &firstPageWaiters()
{
    static QList<FirstPageWaiter> waiters;
    return waiters;
}

void callLater(const FirstPageWaiter &w)
{
    if (w.context)
        QTimer::singleShot(0, w.context, w.then);
}

class FirstFrame : public QObject {
public:
    FirstFrame(QWidget *view, const char *line) : QObject(view), m_line(line) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !logged().contains(m_line)) {
            const QWindow *window = static_cast<QWidget *>(watched)->window()->windowHandle();
            if (window && window->isExposed()) {
                logged().insert(m_line);
                qDebug("%s", m_line.constData());
                for (const FirstPageWaiter &w : std::exchange(firstPageWaiters(), {}))
                    callLater(w);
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

void afterFirstPageOnScreen(QObject *context, std::function<void()> then)
{
    FirstPageWaiter waiter{context, std::move(then)};
    if (logged().isEmpty())
        firstPageWaiters().append(std::move(waiter));
    else
        callLater(waiter);
}

} // namespace qm::ui
