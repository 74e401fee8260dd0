#pragma once
#include <QPointer>
#include <QWidget>

namespace qm::feedback {

// The key of the root navigator: the top-level view that overlays (toasts, dialogs,
// sheets, the scrim) are children of. The router installs its root; until then the
// engine's root view stands in, and without either nothing can be shown.
class RootNavigatorKey {
public:
    // The root navigator's view, or null.
    QWidget *currentState() const;
    void install(QWidget *root);
    void clear();

private:
    QPointer<QWidget> m_root;
};

RootNavigatorKey &rootNavigatorKey();

// The view overlays of a page context go into: the root navigator's view when the
// context lies inside it (or there is no context), else the context's window.
QWidget *overlayHostFor(QWidget *context);

} // namespace qm::feedback
