#pragma once
#include <QObject>

namespace qm::desktop {

// The window-control plugin's events, received on the module's side of its channel and
// re-told as signals. Installed once by the start-up; the desktop bridge listens.
class WindowEvents : public QObject {
    Q_OBJECT
public:
    static WindowEvents &hub();
    static void install();

Q_SIGNALS:
    void closeRequested();
    void focused();
    void blurred();
};

} // namespace qm::desktop
