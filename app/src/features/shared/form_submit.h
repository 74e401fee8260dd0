#pragma once
#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace qm::ui {
class AppButton;
class ErrorBox;
} // namespace qm::ui

namespace qm::screens {

class ErrorSlot;

// How a form sends: one request at a time, its failure shown, and the steps that follow a
// request that went through. The form owns it as a Qt child; it draws its buttons' busy and
// disabled states from isBusy() in `redraw`, which runs whenever that changes.
class FormSubmit : public QObject {
    Q_OBJECT
public:
    // Gives the request's task. It is kept until the task ends, so the task may point into
    // what the callable captured.
    using Request = std::function<QCoro::Task<QJsonValue>()>;
    using Step = std::function<void(const QJsonValue &reply)>;

    // What follows a request that went through, in this order.
    struct Success {
        // Shown even when the form has closed meanwhile.
        std::optional<QString> toast = {};
        // What must not be lost with the form (a patch of the stored user): runs even when the
        // form has closed meanwhile.
        Step keep = {};
        // The form's next step (navigation, the next part shown): only while the form is
        // there, before its redraw.
        Step then = {};
    };

    // A failure shows in `errors`, or as an error toast when there is none.
    FormSubmit(QWidget *form, std::function<void()> redraw, ErrorSlot *errors = nullptr);

    bool isBusy() const { return m_busy; }
    // The box in `errors` that shows the last failure; null while none shows.
    ui::ErrorBox *errorBox() const;

    // Sends unless a request is running: the error box empties and the form is redrawn busy
    // before the request goes out.
    void run(Request request, Success success);
    // As run, for a caller that waits until the request and its steps are done.
    QCoro::Task<> sent(Request request, Success success);

    // For a form that builds its column again: failures show in `errors` from now on, and
    // the one showing moves there.
    void setErrors(ErrorSlot *errors);

    // A field's Enter: presses the form's button while it exists and is active, so Enter
    // sends exactly when a click would.
    static std::function<void()> enterPresses(ui::AppButton *button);

private:
    QCoro::Task<> send(Request request, Success success);

    std::function<void()> m_redraw;
    QPointer<ErrorSlot> m_errors;
    bool m_busy = false;
};

} // namespace qm::screens
