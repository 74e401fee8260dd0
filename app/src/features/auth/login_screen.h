#pragma once
#include "ui/kit_widget.h"
#include <QCoro/QCoroTask>
#include <QPointer>

class QStackedLayout;
class QVBoxLayout;

namespace qm {

namespace ui {
class AppButton;
class AppInput;
class ErrorBox;
class TextController;
} // namespace ui
namespace screens {
class FormSubmit;
}

// The e-mail and password form. A successful sign-in navigates nowhere itself: the
// route table's redirect leaves the sign-in pages.
class LoginForm : public ui::KitWidget {
    Q_OBJECT
public:
    // The action that runs: e-mail and password (Apple sign-in is not offered here).
    enum class Busy { none, password };

    explicit LoginForm(QWidget *parent = nullptr);

    ui::TextController *email() const { return m_email; }
    ui::TextController *password() const { return m_password; }
    ui::AppButton *signInButton() const { return m_signIn; }
    ui::ErrorBox *errorBox() const;
    Busy busy() const;

    // Both texts non-empty as typed (blanks count) and nothing running.
    static bool canSubmit(const QString &email, const QString &password, Busy busy);

protected:
    // The page opens with the cursor in the e-mail field.
    void showEvent(QShowEvent *) override;

private:
    void changed();
    void submit();

    ui::TextController *m_email;
    ui::TextController *m_password;
    ui::AppButton *m_signIn;
    ui::AppInput *m_emailField;
    screens::FormSubmit *m_submit;
};

// Shown instead of the form while the session is locked and its user is known.
class LockedView : public ui::KitWidget {
    Q_OBJECT
public:
    explicit LockedView(QString displayName, QWidget *parent = nullptr);

private:
    QCoro::Task<> _unlock(bool started = false);
    QCoro::Task<> loadInfo();
    void setUnlocking(bool unlocking);

    ui::AppButton *m_unlock;
};

// The page of "/login": the form, or the lock view while the session is locked.
class LoginScreen : public ui::KitWidget {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget *parent = nullptr);

    LoginForm *form() const { return m_form; }

private:
    void choose(bool locked, const QString &displayName);

    QStackedLayout *m_stack;
    QPointer<LoginForm> m_form;
    QWidget *m_formPage = nullptr;
    QWidget *m_lockedPage = nullptr;
};

} // namespace qm
