/*
 * Runs a form's request as a coroutine and turns the outcome into toasts, an error box and the
 * caller's steps. run() detaches the work and sent() awaits it; both do nothing while m_busy is
 * set, and both lead to send(). There the steps that need no form come first, and the rest follow
 * only if this object still exists.
 */
#include "features/shared/form_submit.h"
#include "core/api/client.h"
#include "core/async.h"
#include "features/shared/error_slot.h"
#include "ui/feedback/error_box.h"
#include "ui/feedback/toast.h"
#include "ui/primitives/app_button.h"
#include <QWidget>

namespace qm::screens {

FormSubmit::FormSubmit(QWidget *form, std::function<void()> redraw, ErrorSlot *errors)
    : QObject(form), m_redraw(std::move(redraw)), m_errors(errors)
{
}

ui::ErrorBox *FormSubmit::errorBox() const { return m_errors ? m_errors->box() : nullptr; }

void FormSubmit::run(Request request, Success success)
{
    if (m_busy)
        return;
    async::detach(send(std::move(request), std::move(success)), QStringLiteral("form"));
}

QCoro::Task<> FormSubmit::sent(Request request, Success success)
{
    if (m_busy)
        co_return;
    co_await send(std::move(request), std::move(success));
}

void FormSubmit::setErrors(ErrorSlot *errors)
{
    // The failure moves as an exception, and the new slot makes its own box from it.
    if (errors && m_errors && m_errors->box())
        errors->setError(m_errors->box()->error());
    m_errors = errors;
}

QCoro::Task<> FormSubmit::send(Request request, Success success)
{
    QPointer self(this);
    // Read before the wait, because no member may be touched once the form is gone.
    const bool toastFailure = !m_errors;
    if (m_errors)
        m_errors->setError(nullptr);
    m_busy = true;
    m_redraw();
    QJsonValue reply;
    std::exception_ptr failure;
    try {
        reply = co_await request();
    } catch (...) {
        // Kept instead of passed on, so that the busy state also ends after a failure.
        failure = std::current_exception();
    }
    // What needs no form first: the form may have closed while the request ran.
    if (!failure) {
        if (success.toast)
            Toast::success(*success.toast);
        if (success.keep)
            success.keep(reply);
    } else if (toastFailure) {
        Toast::error(client::errorMessage(failure));
    }
    if (!self)
        co_return;
    m_busy = false;
    if (!failure && success.then)
        success.then(reply);
    else if (failure && m_errors)
        m_errors->setError(failure);
    // The next step may have closed the form.
    if (self)
        m_redraw();
}

std::function<void()> FormSubmit::enterPresses(ui::AppButton *button)
{
    return [b = QPointer(button)] {
        if (b)
            b->accessiblePress();
    };
}

} // namespace qm::screens
