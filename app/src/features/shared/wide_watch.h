#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace qm::screens {

// Follows the window width across the wide breakpoint (900, where the desktop sidebar
// appears) for a page with a wide layout (tables, lists side by side). It tells the page
// once for each crossing; the page builds its layout from isWide() and rebuilds its body
// when told. It keeps following when the page moves into another window.
class WideWatch : public QObject {
    Q_OBJECT
public:
    WideWatch(QWidget *page, std::function<void(bool wide)> onChange);

    bool isWide() const { return m_wide; }
    // Whether the window that holds the widget is at least 900 wide.
    static bool isWide(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach();
    void check();

    QWidget *m_page;
    QPointer<QWidget> m_window;
    std::function<void(bool)> m_onChange;
    bool m_wide;
};

} // namespace qm::screens
