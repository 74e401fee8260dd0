#include "host_window.h"
#include "platform.h"
#include <QApplication>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QTimer>
#include <QVBoxLayout>
#ifdef Q_OS_WIN
#include "win32/win32_messages.h"
#include <windows.h>
#endif

namespace {
int g_openWindows = 0;

// From any thread: it takes only the native window's id.
void themeTitleBar(std::uintptr_t window)
{
    if (!host::platform::applyTitleBarTheme(window))
        qDebug("[host] title bar theme not applied");
}
} // namespace

HostWindow::HostWindow()
{
    ++g_openWindows;
    setAttribute(Qt::WA_DontShowOnScreen, false);
}

HostWindow::~HostWindow()
{
    --g_openWindows;
    teardown();
}

int HostWindow::openWindowCount() { return g_openWindows; }

bool HostWindow::openWindow(const QString &title, QPoint origin, QSize size)
{
    // Qt already works in logical (96-dpi) units and applies the screen's scale.
    const auto rect = host::platform::scaleWindowRect(96, origin.x(), origin.y(), size.width(), size.height());
    setWindowTitle(title);
    setGeometry(rect.x, rect.y, rect.width, rect.height);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A native window now, hidden, so the title bar can be themed before it shows. The
    // desktop's answer takes a bus connection and round trips: asked on a thread of its own
    // while the engine starts, and waited for only when the window shows.
    const auto window = static_cast<std::uintptr_t>(winId());
    m_theming = std::async(std::launch::async, [this, window] {
        themeTitleBar(window);
        QDBusConnection::sessionBus().connect(QString(), QStringLiteral("/org/freedesktop/portal/desktop"),
                                              QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"), this,
                                              SLOT(onDesktopSettingChanged(QString, QString)));
    });
    return afterCreate();
}

void HostWindow::attachContent(QWidget *content)
{
    m_content = content;
    layout()->addWidget(content);
    content->setFocus();
}

bool HostWindow::showNormalWindow()
{
    finishTheming();
    const bool wasVisible = isVisible();
    showNormal();
    return wasVisible;
}

void HostWindow::finishTheming()
{
    if (m_theming.valid())
        m_theming.get();
}

void HostWindow::applyTheme() { themeTitleBar(static_cast<std::uintptr_t>(winId())); }

void HostWindow::onDesktopSettingChanged(const QString &group, const QString &key)
{
    if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
        applyTheme();
}

void HostWindow::teardown()
{
    if (m_tornDown)
        return;
    m_tornDown = true;
    // The theming thread may still reach this window.
    if (m_theming.valid())
        m_theming.wait();
    beforeDestroy();
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    hide();
    // After the close has been handled: the engine may be inside the call that closed us.
    QTimer::singleShot(0, this, [this] {
        teardown();
        if (m_quitOnClose)
            QCoreApplication::exit(0);
    });
}

#ifdef Q_OS_WIN
bool HostWindow::nativeEvent(const QByteArray &type, void *message, qintptr *result)
{
    // Qt does the rest of the window's Win32 work; the title bar follows the app theme.
    if (type == "windows_generic_MSG") {
        const auto *msg = static_cast<const MSG *>(message);
        if (host::platform::isThemeChangeMessage(msg->message, msg->wParam, msg->lParam))
            applyTheme();
    }
    return QWidget::nativeEvent(type, message, result);
}
#endif
