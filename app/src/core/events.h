#pragma once
#include <QObject>
#include <functional>

namespace qm {

// sessionNotStored: secure storage refused the session, so the next start will not know it.
enum class AppEvent { sessionExpired, deletionPending, readOnly, sessionNotStored };

// The broadcast bus of session-wide conditions. An event reaches the listeners that were
// listening when it was emitted, in a later turn of the event loop, in emission order;
// an event emitted while nobody listens is lost.
class AppEvents : public QObject {
    Q_OBJECT
public:
    static void emit(AppEvent event);
    // Listens until `context` is destroyed.
    static QMetaObject::Connection stream(QObject *context, std::function<void(AppEvent)> listener);

signals:
    void raised(qm::AppEvent event);

private:
    static AppEvents &_ctrl();
};

} // namespace qm
