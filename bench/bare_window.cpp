// The baseline of the start-up benchmark: a bare Qt Widgets window that reports its first
// paint into the mapped window, as the program reports its first frame on screen, and that
// a close hides.
#include <QApplication>
#include <QWidget>
#include <cstdio>

namespace {
class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_painted) {
            m_painted = true;
            std::fprintf(stderr, "[host] first frame on screen\n");
            std::fflush(stderr);
        }
    }
    bool m_painted = false;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Closed, it hides and goes on, as the program does with a tray.
    QApplication::setQuitOnLastWindowClosed(false);
    Window w;
    w.setWindowTitle(QStringLiteral("Bare"));
    w.setGeometry(10, 10, 1360, 860);
    w.show();
    return QApplication::exec();
}
