#pragma once
#include "ui/kit_widget.h"

namespace qm {

namespace ui {
class AppButton;
class AppInput;
class ErrorBox;
class GlassCard;
class TextController;
} // namespace ui
namespace screens {
class FormSubmit;
}

// The page of "/forgot": asks for a code by e-mail, then sets a new password with it.
class ForgotScreen : public ui::KitWidget {
    Q_OBJECT
public:
    explicit ForgotScreen(QWidget *parent = nullptr);

    ui::TextController *email() const { return m_email; }
    ui::TextController *code() const { return m_code; }
    ui::TextController *newPassword() const { return m_password; }
    ui::AppButton *sendButton() const { return m_send; }
    ui::AppButton *resetButton() const { return m_reset; }
    ui::AppButton *resendButton() const { return m_resend; }
    ui::ErrorBox *errorBox() const;
    bool isSent() const { return m_sent; }
    bool isBusy() const;

    static bool canSend(const QString &email);
    // A code of exactly 6 characters and a password of at least 8.
    static bool canReset(const QString &code, const QString &password);

private:
    void changed();
    void sendCode();
    void reset();

    ui::TextController *m_email;
    ui::TextController *m_code;
    ui::TextController *m_password;
    ui::AppInput *m_emailField;
    ui::AppButton *m_send;
    ui::GlassCard *m_sentCard;
    ui::AppInput *m_codeField;
    ui::AppInput *m_passwordField;
    ui::AppButton *m_reset;
    ui::AppButton *m_resend;
    screens::FormSubmit *m_submit;
    bool m_sent = false;
};

} // namespace qm
