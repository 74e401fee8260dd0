#pragma once
#include <QPoint>
#include <QSize>
#include <QWidget>
#include <future>

// The host's top-level window: placed in 96-dpi units, owns one child as its content,
// follows the desktop's light or dark title bar, and ends the run when it closes.
class HostWindow : public QWidget {
    Q_OBJECT
public:
    HostWindow();
    ~HostWindow() override;

    bool openWindow(const QString &title, QPoint origin, QSize size);
    void attachContent(QWidget *content);
    void setQuitWhenClosed(bool quit) { m_quitOnClose = quit; }
    // Shows the window in its normal state; true when it was visible before.
    bool showNormalWindow();

    static int openWindowCount();

protected:
    virtual bool afterCreate() { return true; }
    virtual void beforeDestroy() {}
    void teardown();

    void closeEvent(QCloseEvent *event) override;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray &type, void *message, qintptr *result) override;
#endif

private Q_SLOTS:
    void onDesktopSettingChanged(const QString &group, const QString &key);

private:
    void applyTheme();
    // Waits for the title bar theme asked for when the window was made.
    void finishTheming();

    QWidget *m_content = nullptr;
    bool m_quitOnClose = false;
    bool m_tornDown = false;
    std::future<void> m_theming;
};
