#include "window_plugin.h"
#include <engine/plugin_base.h>
#include <engine/view.h>
#include <QApplication>
#include <QCloseEvent>
#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

class WindowPlugin final : public engine::PluginBase {
public:
    explicit WindowPlugin(engine::PluginRegistrar *r) : PluginBase(r, QStringLiteral("quillmor/window"))
    {
        // The view gets its window after registration, so close requests are caught
        // application-wide and matched against the window of the moment.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Every event of the application passes here, also those of widgets being
        // destroyed: the window is looked at only for the three events that concern it.
        const QEvent::Type type = event->type();
        if (type != QEvent::Close && type != QEvent::WindowActivate && type != QEvent::WindowDeactivate)
            return false;
        QWidget *win = window();
        if (watched != win || !win)
            return false;
        switch (type) {
        case QEvent::Close:
            if (m_preventClose && !m_destroying) {
                // The window stays; hiding it or not is the module's decision.
                event->ignore();
                post(QStringLiteral("onEvent"), {{QStringLiteral("event"), QStringLiteral("close")}});
                return true;
            }
            return false;
        case QEvent::WindowActivate: post(QStringLiteral("onEvent"), {{QStringLiteral("event"), QStringLiteral("focus")}}); return false;
        case QEvent::WindowDeactivate: post(QStringLiteral("onEvent"), {{QStringLiteral("event"), QStringLiteral("blur")}}); return false;
        default: return false;
        }
    }

    QCoro::Task<QVariant> handle(QString method, QVariantMap args) override
    {
        QPointer<QWidget> win = window();
        if (!win)
            throw engine::ChannelError(QStringLiteral("no_window"), QStringLiteral("the view has no window"));
        if (method == QLatin1String("ensureInitialized")) {
        } else if (method == QLatin1String("waitUntilReadyToShow")) {
            QPointer<engine::View> view = registrar()->view();
            if (view && !view->hasPainted())
                co_await qCoro(view.data(), &engine::View::firstFrame);
            if (!win)
                co_return QVariant();
            applyOptions(win, args);
        } else if (method == QLatin1String("show")) {
            win->show();
        } else if (method == QLatin1String("focus")) {
            // Asked for on the next turn: on X11 the activation waits for the display server
            // to answer, behind everything sent to it before (at start-up the first frame's
            // pixels), and the module's start-up goes on meanwhile.
            QTimer::singleShot(0, win, [win] {
                win->raise();
                win->activateWindow();
            });
        } else if (method == QLatin1String("hide")) {
            win->hide();
        } else if (method == QLatin1String("isVisible")) {
            co_return win->isVisible();
        } else if (method == QLatin1String("setPreventClose")) {
            m_preventClose = args.value(QStringLiteral("value")).toBool();
        } else if (method == QLatin1String("isPreventClose")) {
            co_return m_preventClose;
        } else if (method == QLatin1String("destroy")) {
            m_destroying = true;
            // Out of this call: closing ends the engine that is answering it.
            QMetaObject::invokeMethod(win, &QWidget::close, Qt::QueuedConnection);
        } else {
            unknownMethod(method);
        }
        co_return QVariant();
    }

private:
    QWidget *window() const
    {
        QWidget *w = registrar()->window();
        return w && w->isWindow() && w != registrar()->view() ? w : nullptr;
    }

    static void applyOptions(QWidget *win, const QVariantMap &o)
    {
        if (win->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized))
            win->setWindowState(Qt::WindowNoState);
        const int width = o.value(QStringLiteral("width")).toInt();
        const int height = o.value(QStringLiteral("height")).toInt();
        if (width > 0 && height > 0)
            win->resize(width, height);
        if (o.value(QStringLiteral("center")).toBool()) {
            const QScreen *screen = win->screen() ? win->screen() : QGuiApplication::primaryScreen();
            if (screen) {
                QRect frame = win->frameGeometry();
                frame.moveCenter(screen->availableGeometry().center());
                win->move(frame.topLeft());
            }
        }
        const int minWidth = o.value(QStringLiteral("minWidth")).toInt();
        const int minHeight = o.value(QStringLiteral("minHeight")).toInt();
        if (minWidth > 0 && minHeight > 0)
            win->setMinimumSize(minWidth, minHeight);
        if (o.contains(QStringLiteral("title")))
            win->setWindowTitle(o.value(QStringLiteral("title")).toString());
    }

    bool m_preventClose = false;
    bool m_destroying = false;
};
} // namespace

void RegisterWindowPlugin(engine::PluginRegistrar *registrar) { new WindowPlugin(registrar); }
