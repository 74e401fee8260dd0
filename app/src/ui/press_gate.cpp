#include "ui/press_gate.h"
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QStyleHints>

namespace qm::ui::press_gate {

namespace {

// The window system's last key press, as its window received it, before any widget did.
struct KeyPress {
    const QObject *window = nullptr;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    ulong timestamp = 0;
    bool rest = false;
};

class KeyWatch : public QObject {
public:
    using QObject::QObject;
    KeyPress last;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window receives each key of the window system once; the widgets then get the
        // same event.
        if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
            const auto *k = static_cast<const QKeyEvent *>(event);
            const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
            const bool again = watched == last.window && k->key() == last.key && k->modifiers() == last.modifiers && last.timestamp != 0
                && k->timestamp() >= last.timestamp && k->timestamp() - last.timestamp < ulong(interval);
            last = {watched, k->key(), k->modifiers(), k->timestamp(), k->isAutoRepeat() || again};
        }
        return false;
    }
};

QPointer<KeyWatch> &watch()
{
    static QPointer<KeyWatch> w;
    return w;
}

} // namespace

void install()
{
    if (watch() || !qApp)
        return;
    watch() = new KeyWatch(qApp);
    qApp->installEventFilter(watch());
}

bool isRestOfDoublePress(const QKeyEvent *e)
{
    if (!e || !watch() || e->timestamp() == 0)
        return false;
    const KeyPress &last = watch()->last;
    return last.rest && e->timestamp() == last.timestamp && e->key() == last.key;
}

bool isPressKey(const QKeyEvent *e) { return e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

} // namespace qm::ui::press_gate
