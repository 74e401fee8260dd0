#pragma once
#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace qm::screens {

// How a screen runs its one-shot actions, each named by a key: while one runs the screen
// shows its key busy, and the outcome is a toast through feedback::runAction. The screen
// owns it as a Qt child; `show` keeps the key (none once the action is over) and redraws.
class BusyKey : public QObject {
    Q_OBJECT
public:
    using Request = std::function<QCoro::Task<QJsonValue>()>;
    using Show = std::function<void(const std::optional<QString> &key)>;

    BusyKey(QObject *screen, Show show);

    // Runs `request` with `key` busy; gives whether it went through. `changed` follows a
    // change that went through, also when the screen has closed meanwhile (the lists that
    // show it), before the screen shows the key gone.
    QCoro::Task<bool> run(QString key, Request request, std::optional<QString> success, std::function<void()> changed);

private:
    Show m_show;
};

} // namespace qm::screens
